"""Savers whose scene cannot start (no mesh, no viewport) under Wine: each ends
at start-up with 0 and gives the display back."""

import unittest

import winetest
from winebox import DESKTOP_SIZE, WineBox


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
