"""Options mode of kelto.scr from the outside: every options command line
runs the modal dialog instead of the saver and takes no display mode."""

import unittest

import winetest
from winebox import DESKTOP_SIZE, WineBox


class OptionsMode(unittest.TestCase):
    def test_options_command_lines_run_the_dialog_not_the_saver(self):
        with WineBox(winetest.paths.build) as box:
            box.set_virtual_desktop(DESKTOP_SIZE)
            # Without an owner: a number naming no window makes the dialog fail.
            for args in (["/c"], ["-c"], ["/a"], ["-a"]):
                with self.subTest(command_line=" ".join(args)):
                    saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), args)
                    try:
                        # Still running after a while: the modal dialog is open.
                        self.assertIsNone(saver.wait(3))
                        self.assertFalse(box.window_shown(winetest.PRODUCT_LINE))
                        self.assertEqual(box.desktop_geometry()[2:], DESKTOP_SIZE)
                    finally:
                        saver.kill()


if __name__ == "__main__":
    winetest.main()
