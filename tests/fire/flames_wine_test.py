"""The six torch flames on the running saver's screen, under Wine.

After a second of running, screenshots must show flame colours from the ramp
inside each flame's hot-spot band, the corridor picture untouched outside the
flame rectangles, and flames that change from frame to frame.

The emblem may be drawn over the middle of the screen, so the check that the
fire stays inside its rectangles covers the screen outside both the flame
rectangles and the emblem's nearest extent; the bands are required to show
ramp colours in at least one of several screenshots, as the spinning emblem
can hide the inner ones for a moment.
"""

import time
import unittest

import winetest
from images import expand_565, load_bmp, to_display_565
from winebox import WineBox

# (left, top, right, bottom), inclusive, per flame 1-6.
FLAME_RECTANGLES = [
    (149, 127, 198, 224), (430, 128, 479, 225),
    (183, 159, 232, 256), (387, 159, 436, 256),
    (202, 178, 251, 275), (365, 179, 414, 276),
]
HOT_SPOT_BANDS = [
    (170, 210, 184, 224), (444, 211, 458, 225),
    (208, 250, 217, 256), (412, 250, 421, 256),
    (231, 272, 235, 275), (394, 273, 398, 276),
]
EMBLEM_NEAREST = (200, 120, 440, 360)
SHOTS = 6
SHOT_INTERVAL = 0.25  # seconds; several 35 ms frames apart


def ramp_value(heat):
    """The 16-bit colour of a hot cell, 5-6-5."""
    if heat <= 61:
        return 0x0780
    if heat <= 123:
        red = ((heat - 30) >> 3) + 12
        return (red << 11) + 0x07C0 + (heat - 62) // 3
    return 0xFFDF


RAMP_COLOURS = {expand_565(ramp_value(heat)) for heat in range(37, 256)}


def region(image, rectangle):
    left, top, right, bottom = rectangle
    return image.crop(left, top, right - left + 1, bottom - top + 1)


class FlamesTest(unittest.TestCase):
    @staticmethod
    def flame_pixels(shot, corridor, band):
        """Pixels of the band that the fire changed to a ramp colour."""
        left, top, right, bottom = band
        return [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                if shot.pixel(x, y) in RAMP_COLOURS and shot.pixel(x, y) != corridor.pixel(x, y)]

    def test_flames_burn_in_their_bands_only(self):
        corridor = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
        outside = FLAME_RECTANGLES + [EMBLEM_NEAREST]
        with WineBox(winetest.paths.build) as box:
            saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), ["/s"])
            winetest.wait_for_picture(self, box, corridor, outside, name="before_flames")
            time.sleep(1.0)
            shots = []
            for _ in range(SHOTS):
                shots.append(box.screenshot_565())
                time.sleep(SHOT_INTERVAL)
            self.assertTrue(saver.running(), "the saver ended by itself")
            box.key("space")
            self.assertEqual(saver.wait(20), 0)

        for number, shot in enumerate(shots):
            winetest.assert_same_picture(self, shot, corridor, outside,
                                         name=f"outside_the_flames_{number}")

        for flame, band in enumerate(HOT_SPOT_BANDS, start=1):
            with self.subTest(flame=flame):
                self.assertTrue(any(self.flame_pixels(shot, corridor, band) for shot in shots),
                                f"no ramp colour over the picture in the hot-spot band {band}")

        for flame, rectangle in enumerate(FLAME_RECTANGLES, start=1):
            with self.subTest(flame=flame):
                pictures = [region(shot, rectangle).data for shot in shots]
                for earlier, later in zip(pictures, pictures[1:]):
                    self.assertNotEqual(earlier, later, f"flame {flame} stood still")


if __name__ == "__main__":
    winetest.main()
