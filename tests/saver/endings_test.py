"""kelto.scr /s under Wine: the real inputs that end it, and the desktop's
display mode afterwards. Wine's own pointer moves count with the real ones, so
this runs with no other Wine test beside it."""

import unittest

import winetest
from fullscreen_test import start_saver
from winebox import DESKTOP_SIZE, WineBox

# A desktop larger than the saver's mode, so that the switch to 640x480 and
# the way back show in the desktop window's size.
LARGER_DESKTOP = (800, 600)


class Endings(unittest.TestCase):
    """Each real input that ends the saver, and the desktop mode afterwards."""

    @classmethod
    def setUpClass(cls):
        cls.box = WineBox(winetest.paths.build).__enter__()
        cls.box.set_virtual_desktop(LARGER_DESKTOP)

    @classmethod
    def tearDownClass(cls):
        cls.box.set_virtual_desktop(DESKTOP_SIZE)
        cls.box.close()

    def run_saver_until(self, end):
        # The saver parks the pointer at the bottom right corner; from anywhere
        # else that park is one of the two moves Wine sends on start-up.
        self.box.move(20, 20)
        saver = start_saver(self.box)
        try:
            self.assertIsNone(saver.wait(0), "the saver ended by itself")
            # The desktop window follows the mode change a little later.
            try:
                self.box.wait_for(lambda: (self.box.desktop_geometry() or ())[2:] == (640, 480), 15)
            except TimeoutError:
                self.fail("the saver did not take the 640x480 mode")
            end(saver)
            self.assertEqual(saver.wait(15), 0)
        finally:
            saver.kill()
        self.assertEqual(self.box.wait_for(self.box.desktop_geometry, 10)[2:], LARGER_DESKTOP,
                         "the desktop's display mode did not come back")

    def test_inputs_that_end_it(self):
        inputs = {
            "key a": lambda saver: self.box.key("a"),
            "key space": lambda saver: self.box.key("space"),
            "key Escape": lambda saver: self.box.key("Escape"),
            "left click": lambda saver: self.box.click(button=1),
            "middle click": lambda saver: self.box.click(button=2),
            "right click": lambda saver: self.box.click(button=3),
        }
        for name, action in inputs.items():
            with self.subTest(input=name):
                self.run_saver_until(action)

    def test_sixth_mouse_move_ends_it_and_the_fifth_does_not(self):
        # Wine sends two moves as the full-screen window appears and parks the
        # pointer: real moves 1 to 3 are the third to fifth, the fourth real
        # one is the sixth.
        def moves(saver):
            for move in range(1, 4):
                self.box.move(100 + 40 * move, 100 + 30 * move)
                self.assertIsNone(saver.wait(1.0), f"ended by real move {move}")
            self.box.move(400, 300)

        self.run_saver_until(moves)

    def test_key_release_alone_does_not_end_it(self):
        def release_then_press(saver):
            self.box.key_up("a")
            self.assertIsNone(saver.wait(1.0), "ended by a key release")
            self.box.key("b")

        self.run_saver_until(release_then_press)


if __name__ == "__main__":
    winetest.main()
