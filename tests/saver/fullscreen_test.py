"""kelto.scr /s under Wine: the picture on the 640x480x16 screen, and the saver
where no such mode is to be had. The picture is checked on both of Wine's back
ends (CTest runs Picture on each). The inputs that end it: endings_test.py."""

import time
import unittest

import flames
import winetest
from images import load_bmp, to_display_565
from winebox import DESKTOP_SIZE, WineBox

def saver_path():
    return winetest.paths.windows_file("saver/kelto.scr")


def start_saver(box):
    """Starts kelto.scr /s and returns once it has started up (see
    WineBox.wait_for_frames) and Wine's own pointer moves of its start-up have
    been delivered. The moves may come after its first frames, and nothing on
    the screen tells that they have: a second."""
    process = box.start(saver_path(), ["/s"])
    box.wait_for_frames(process)
    time.sleep(1.0)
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
        # Outside the flames' rectangles and the emblem's extent at its
        # nearest the screen shows the bare picture.
        self.drawn_areas = flames.load_layout().masks()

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
