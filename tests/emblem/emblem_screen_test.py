"""kelto.scr /s under Wine, watched as the camera pulls back from the emblem
and returns: the emblem centred, large and then small, textured, and the
corridor and flames everywhere else; and savers whose scene cannot start
(no mesh, no viewport), which end at start-up and give the display back."""

import os
import time
import unittest

import flames
import winetest
from images import load_bmp, to_display_565
from winebox import DESKTOP_SIZE, WineBox

SAVER_TITLE = winetest.PRODUCT_LINE
# One pull back and return is 282 frames of 35 ms, longer where Wine renders
# slower; watch until the emblem has been far and near again.
WATCH_SECONDS = 90.0
NEAR_SIZE, FAR_SIZE = 340, 70


def is_flame(x, y, rgb, picture_rgb, flame_rectangles):
    """The flames and their glow only add green to the picture, except in
    their white-hot cores."""
    if not any(in_box(x, y, rectangle) for rectangle in flame_rectangles):
        return False
    r, g, b = rgb
    glow = (r, b) == (picture_rgb[0], picture_rgb[2]) and g > picture_rgb[1]
    return glow or g >= 240


def in_box(x, y, box):
    return box[0] <= x <= box[2] and box[1] <= y <= box[3]


class Look:
    """What one screenshot shows against the corridor picture."""

    def __init__(self, shot, corridor, flame_rectangles):
        self.shot = shot
        self.same = 0
        self.emblem = []  # changed pixels that are not flames
        self.flame = []
        for y in range(shot.height):
            for x in range(shot.width):
                rgb, picture_rgb = shot.pixel(x, y), corridor.pixel(x, y)
                if rgb == picture_rgb:
                    self.same += 1
                    continue
                if is_flame(x, y, rgb, picture_rgb, flame_rectangles):
                    self.flame.append((x, y))
                else:
                    self.emblem.append((x, y))
        if self.emblem:
            xs = [p[0] for p in self.emblem]
            ys = [p[1] for p in self.emblem]
            self.box = (min(xs), min(ys), max(xs), max(ys))
        else:
            self.box = None

    def is_saver_frame(self):
        # Shots taken before the first flip show the desktop instead.
        return self.same > self.shot.width * self.shot.height // 3

    def size(self):
        """The emblem's larger extent on screen, whichever way it is turned."""
        if not self.box:
            return 0
        return max(self.box[2] - self.box[0], self.box[3] - self.box[1]) + 1

    def centre(self):
        return ((self.box[0] + self.box[2]) / 2, (self.box[1] + self.box[3]) / 2)

    def shades(self):
        return len({self.shot.pixel(x, y) for x, y in self.emblem})


class EmblemOnScreen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        corridor = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
        flame_rectangles = [flame.rectangle for flame in flames.load_layout().flames]
        cls.looks = []
        with WineBox(winetest.paths.build) as box:
            box.set_virtual_desktop(DESKTOP_SIZE)
            saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), ["/s"])
            try:
                box.wait_for(lambda: box.window_shown(SAVER_TITLE), 30)
                end = time.monotonic() + WATCH_SECONDS
                been_far = back_near = False
                while time.monotonic() < end and not back_near:
                    look = Look(box.screenshot_565(), corridor, flame_rectangles)
                    if not look.is_saver_frame():
                        continue
                    cls.looks.append(look)
                    been_far = been_far or 0 < look.size() < FAR_SIZE
                    back_near = been_far and look.size() > NEAR_SIZE
                cls.still_running = saver.wait(0) is None
                box.key("space")
                cls.exit_code = saver.wait(15)
            finally:
                saver.kill()
        cls.nearest = max(cls.looks, key=Look.size)
        cls.farthest = min((look for look in cls.looks if look.box), key=Look.size)
        folder = os.path.join(winetest.paths.build, "emblem_screens", box.backend)
        os.makedirs(folder, exist_ok=True)
        cls.nearest.shot.save(os.path.join(folder, "nearest.png"))
        cls.farthest.shot.save(os.path.join(folder, "farthest.png"))

    def test_saver_ran_throughout_and_ended_with_zero(self):
        self.assertTrue(self.still_running)
        self.assertEqual(self.exit_code, 0)

    def test_emblem_is_in_every_frame_near_the_middle(self):
        for index, look in enumerate(self.looks):
            with self.subTest(shot=index):
                self.assertIsNotNone(look.box)
                # The camera sits 1 unit above the turning point, which the
                # near camera shows 40 px below the middle; the emblem's own
                # middle circles 1.2 units around that point as it spins.
                x, y = look.centre()
                self.assertAlmostEqual(x, 320, delta=48)
                self.assertAlmostEqual(y, 260, delta=75)

    def test_emblem_is_large_when_near_and_small_when_far(self):
        # About 12 units across, seen from 12 and from 153 units away.
        self.assertGreater(len(self.looks), 20)
        self.assertGreater(self.nearest.size(), NEAR_SIZE)
        self.assertLess(self.farthest.size(), FAR_SIZE)
        self.assertGreater(self.farthest.size(), 15)

    def test_emblem_is_textured(self):
        # Flat grey faces would give a handful of shades; the picture gives many.
        self.assertGreater(self.nearest.shades(), 60)

    def test_outside_the_emblem_the_frame_is_corridor_and_flames(self):
        # Far away the emblem is small: every other changed pixel is a flame.
        x0, y0, x1, y1 = self.farthest.box
        self.assertLess(x1 - x0, 90)
        self.assertLess(y1 - y0, 90)
        self.assertGreater(len(self.farthest.flame), 0)


class FailedSceneStartUp(unittest.TestCase):
    def test_ends_at_start_up_with_zero_and_gives_the_display_back(self):
        larger = (800, 600)
        with WineBox(winetest.paths.build) as box:
            box.set_virtual_desktop(larger)
            try:
                for name in ("no_mesh", "no_viewport"):
                    with self.subTest(name):
                        saver = box.start(winetest.paths.windows_file(
                            f"tests/emblem/windows/kelto_{name}.scr"), ["/s"])
                        self.assertEqual(saver.wait(20), 0)
                        self.assertEqual(box.wait_for(box.desktop_geometry, 10)[2:], larger)
            finally:
                box.set_virtual_desktop(DESKTOP_SIZE)


if __name__ == "__main__":
    winetest.main()
