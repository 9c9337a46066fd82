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

import unittest

import flames
import winetest

WARM_UP = 1.0  # seconds
SHOTS = 6
SHOT_INTERVAL = 0.25  # seconds; several 35 ms frames apart


def region(image, rectangle):
    left, top, right, bottom = rectangle
    return image.crop(left, top, right - left + 1, bottom - top + 1)


class FlamesTest(unittest.TestCase):
    @staticmethod
    def flame_pixels(shot, corridor, band, hot_colours):
        """Pixels of the band that the fire changed to a ramp colour."""
        left, top, right, bottom = band
        return [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                if shot.pixel(x, y) in hot_colours and shot.pixel(x, y) != corridor.pixel(x, y)]

    def test_flames_burn_in_their_bands_only(self):
        layout = flames.load_layout()
        watched = flames.watch_flames(self, layout, WARM_UP, SHOTS, SHOT_INTERVAL)
        shots, corridor = watched.shots, watched.corridor

        for number, shot in enumerate(shots):
            winetest.assert_same_picture(self, shot, corridor, layout.masks(),
                                         name=f"outside_the_flames_{number}")

        for flame in layout.flames:
            with self.subTest(flame=flame.name):
                self.assertTrue(
                    any(self.flame_pixels(shot, corridor, flame.band, layout.hot_colours)
                        for shot in shots),
                    f"no ramp colour over the picture in the hot-spot band {flame.band}")

        for flame in layout.flames:
            with self.subTest(flame=flame.name):
                pictures = [region(shot, flame.rectangle).data for shot in shots]
                for earlier, later in zip(pictures, pictures[1:]):
                    self.assertNotEqual(earlier, later, f"{flame.name} stood still")


if __name__ == "__main__":
    winetest.main()
