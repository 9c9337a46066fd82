"""The harness's 16-bit colour handling, without Wine: every 565 value widened
either back end's way decodes to itself and normalises to the same bytes, the
widening is recognised, and a failing comparison is described in a few lines."""

import unittest

from images import (Image, decode_565, describe_differences, differences, expand_565,
                    expand_565_rounded, normalise_565, widening)

ALL_VALUES = range(65536)


def picture_of(colours):
    """The colours as a 256-pixel-wide picture."""
    data = b"".join(bytes(colour) for colour in colours)
    return Image(256, len(colours) // 256, data)


class Widenings(unittest.TestCase):
    def test_every_value_decodes_to_itself_from_both_widenings(self):
        for expand in (expand_565, expand_565_rounded):
            with self.subTest(widening=expand.__name__):
                wrong = [v for v in ALL_VALUES if decode_565(expand(v)) != v]
                self.assertEqual(wrong[:5], [])

    def test_the_measured_pixel_of_both_back_ends(self):
        self.assertEqual(expand_565(0x39E6), (57, 60, 49))
        self.assertEqual(expand_565_rounded(0x39E6), (58, 61, 49))

    def test_both_widenings_normalise_to_the_same_bytes(self):
        gdi = picture_of([expand_565(v) for v in ALL_VALUES])
        gl = picture_of([expand_565_rounded(v) for v in ALL_VALUES])
        self.assertNotEqual(gdi.data, gl.data)
        self.assertEqual(normalise_565(gl).data, gdi.data)
        self.assertEqual(normalise_565(gdi).data, gdi.data)

    def test_widening_names_the_back_end_or_nothing(self):
        cases = {
            "gdi": [expand_565(v) for v in ALL_VALUES],
            "gl": [expand_565_rounded(v) for v in ALL_VALUES],
            # Black and white look alike on both.
            None: [(0, 0, 0), (255, 255, 255)] * 128,
        }
        # A 24-bit colour that neither widening gives, among widened pixels.
        cases["not 16-bit"] = cases["gl"][:255] + [(58, 110, 165)]
        for name, colours in cases.items():
            with self.subTest(picture=name):
                expected = None if name == "not 16-bit" else name
                self.assertEqual(widening(picture_of(colours)), expected)


class Description(unittest.TestCase):
    def test_a_whole_screen_of_differences_takes_a_few_lines(self):
        actual = Image(640, 480, bytes((58, 61, 49)) * (640 * 480))
        expected = Image(640, 480, bytes((57, 60, 49)) * (640 * 480))
        found = differences(actual, expected, masks=[(0, 0, 9, 479)])
        lines = describe_differences(found, saved_as="build/shot.png").splitlines()
        self.assertEqual(lines[0], f"{630 * 480} pixels differ, the first at:")
        self.assertEqual(lines[1], "  (10, 0): got (58, 61, 49) = 565 0x39E6, "
                                   "want (57, 60, 49) = 565 0x39E6")
        self.assertEqual(len(lines), 7)
        self.assertEqual(lines[-1], "screenshot: build/shot.png")


if __name__ == "__main__":
    unittest.main()
