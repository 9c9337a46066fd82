"""kelto.scr /s under Wine: the picture on the 640x480x16 screen, and the saver
where no such mode is to be had. The picture is checked on both of Wine's back
ends (CTest runs Picture on each). The inputs that end it: endings_test.py."""

import time
import unittest

import flames
import winetest
from images import load_bmp, to_display_565
from winebox import DESKTOP_SIZE, WineBox

SAVER_TITLE = winetest.PRODUCT_LINE

# Where the emblem draws over the corridor picture, nearest to the camera, as
# an inclusive rectangle (x0, y0, x1, y1): nearly the whole height and about
# 590 pixels of width around the centre. Outside it and the flames' rectangles
# the screen shows the bare picture.
EMBLEM_AREA = (25, 0, 614, 479)


def saver_path():
    return winetest.paths.windows_file("saver/kelto.scr")


def start_saver(box):
    """Starts kelto.scr /s and returns once it flips frames in its 640x480
    mode: three screenshots in a row, each unlike the one before. Wine's own
    pointer moves of the window's appearance come before its first frame, so
    by then its loop has taken them, and no move of a test merges with them."""
    process = box.start(saver_path(), ["/s"])
    box.wait_for(lambda: box.window_shown(SAVER_TITLE) or process.wait(0) is not None, 30)
    shots = []

    def flipping():
        shot = box.screenshot()
        shots.append(shot.data if (shot.width, shot.height) == (640, 480) else None)
        last = shots[-3:]
        return (process.wait(0) is not None
                or (len(last) == 3 and None not in last and last[0] != last[1] != last[2]))

    box.wait_for(flipping, 30, interval=0)
    return process


class Picture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.box = WineBox(winetest.paths.build).__enter__()
        cls.box.set_virtual_desktop(DESKTOP_SIZE)

    @classmethod
    def tearDownClass(cls):
        cls.box.close()

    def setUp(self):
        self.saver = start_saver(self.box)
        self.addCleanup(self.saver.kill)
        self.expected = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
        self.drawn_areas = [flame.rectangle for flame in flames.load_layout().flames]
        self.drawn_areas.append(EMBLEM_AREA)

    def tearDown(self):
        self.box.key("space")
        self.assertEqual(self.saver.wait(15), 0)

    def shot(self):
        shot = self.box.screenshot_565()
        self.assertEqual((shot.width, shot.height), (640, 480))
        return shot

    def test_frame_outside_drawn_areas_is_the_corridor_picture(self):
        winetest.assert_same_picture(self, self.shot(), self.expected,
                                     masks=self.drawn_areas)

    def test_picture_stays_while_frames_are_flipped(self):
        first = self.shot()
        time.sleep(0.5)
        second = self.shot()
        winetest.assert_same_picture(self, second, first, masks=self.drawn_areas)
        self.assertIsNone(self.saver.wait(0), "the saver ended by itself")


class WithoutTheMode(unittest.TestCase):
    def test_on_the_bare_x_screen_it_ends_at_once(self):
        # Outside a virtual desktop Wine on Xvfb offers no 640x480x16 mode.
        with WineBox(winetest.paths.build) as box:
            screen = box.screen_size()
            box.set_virtual_desktop(None)
            try:
                saver = box.start(saver_path(), ["/s"])
                self.assertEqual(saver.wait(20), 0)
                self.assertEqual(box.screen_size(), screen)
            finally:
                box.set_virtual_desktop(DESKTOP_SIZE)


if __name__ == "__main__":
    winetest.main()
