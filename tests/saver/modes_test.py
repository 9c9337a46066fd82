"""Options mode of kelto.scr from the outside: every options command line
runs the modal dialog instead of the saver and takes no display mode."""

import unittest

import winetest
from winebox import DESKTOP_SIZE, Probe, WineBox


class OptionsMode(unittest.TestCase):
    def test_options_command_lines_run_the_dialog_not_the_saver(self):
        with WineBox(winetest.paths.build) as box:
            box.set_virtual_desktop(DESKTOP_SIZE)
            probe = Probe(box, winetest.paths.windows_file(
                "tests/settings/windows/dialog_probe.exe"))
            # Without an owner: a number naming no window makes the dialog fail.
            for args in (["/c"], ["-c"], ["/a"], ["-a"]):
                with self.subTest(command_line=" ".join(args)):
                    saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), args)
                    try:
                        try:
                            box.wait_for(lambda: probe.ask("show") != ["none"], 30)
                        except TimeoutError:
                            self.fail(f"no options dialog; exit code {saver.wait(0)}")
                        # The dialog is modal: the program runs on behind it.
                        self.assertIsNone(saver.wait(0))
                        self.assertFalse(box.window_shown(winetest.PRODUCT_LINE))
                        self.assertEqual(box.desktop_geometry()[2:], DESKTOP_SIZE)
                    finally:
                        saver.kill()
                    box.wait_for(lambda: probe.ask("show") == ["none"], 20)


if __name__ == "__main__":
    winetest.main()
