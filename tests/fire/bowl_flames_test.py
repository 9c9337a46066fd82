"""The flames rise out of the torch bowls on the running saver's screen.

After a few seconds of running, each of the six flames must burn in its
hot-spot band, climb well above it, and stand on its bowl: the line just below
the band (the bowl's rim in the corridor picture) still shows the rim, its red
and blue untouched (a neighbouring flame's glow may only add green). The
spinning emblem can hide the inner bowls for a moment, so each flame needs to
show all of this in one of several screenshots. The last screenshot is kept as
bowl_flames_<back end>.png in the build folder, to look at.
"""

import os
import unittest

import flames
import winetest

WARM_UP = 3.0  # seconds of fire before the first screenshot
SHOTS = 8
SHOT_INTERVAL = 0.3


def burning_in_band(shot, band, hot_colours):
    """Share of the band's pixels that show a flame colour."""
    left, top, right, bottom = band
    pixels = [shot.pixel(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)]
    return sum(p in hot_colours for p in pixels) / len(pixels)


def flame_height(shot, corridor, rectangle, band):
    """Rows above the band's top up to the highest changed pixel over the band."""
    left, _, right, _ = band
    top = rectangle[1]
    for y in range(top, band[1]):
        if any(shot.pixel(x, y) != corridor.pixel(x, y) for x in range(left, right + 1)):
            return band[1] - y
    return 0


def rim_intact(shot, corridor, band):
    """Whether the line below the band keeps the picture's red and blue."""
    left, _, right, bottom = band
    return all(shot.pixel(x, bottom + 1)[0::2] == corridor.pixel(x, bottom + 1)[0::2]
               for x in range(left, right + 1))


class BowlFlamesTest(unittest.TestCase):
    def test_flames_rise_out_of_all_six_bowls(self):
        layout = flames.load_layout()
        watched = flames.watch_flames(self, layout, WARM_UP, SHOTS, SHOT_INTERVAL)
        shots, corridor = watched.shots, watched.corridor
        shots[-1].save(os.path.join(winetest.paths.build, f"bowl_flames_{watched.backend}.png"))

        for flame in layout.flames:
            band = flame.band
            with self.subTest(flame=flame.name):
                # A flame climbs at least a quarter of its rectangle above its band.
                climb = (band[1] - flame.rectangle[1]) // 4
                seen = [(burning_in_band(shot, band, layout.hot_colours),
                         flame_height(shot, corridor, flame.rectangle, band),
                         rim_intact(shot, corridor, band)) for shot in shots]
                self.assertTrue(
                    any(burning >= 0.2 and height >= climb and rim
                        for burning, height, rim in seen),
                    f"{flame.name}: no screenshot shows it burning in {band}, {climb} rows high, "
                    f"on an intact rim; (share burning, rows high, rim intact) per shot: {seen}")


if __name__ == "__main__":
    winetest.main()
