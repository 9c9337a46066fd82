"""The run modes of kelto.scr that end at once: options (until its dialog
exists) and the command lines that select them."""

import unittest

import winetest
from winebox import DESKTOP_SIZE, WineBox


class OptionsMode(unittest.TestCase):
    def test_options_command_lines_end_at_once_with_code_0(self):
        with WineBox(winetest.paths.build) as box:
            box.set_virtual_desktop(DESKTOP_SIZE)
            for args in (["/c"], ["/c:5678"], ["-c", "5678"], ["/a"], ["-a"]):
                with self.subTest(command_line=" ".join(args)):
                    saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), args)
                    self.assertEqual(saver.wait(20), 0)
                    self.assertFalse(box.window_shown("KELTO Screensaver V1.7"))
                    self.assertEqual(box.desktop_geometry()[2:], DESKTOP_SIZE)


if __name__ == "__main__":
    winetest.main()
