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
import time
import unittest

import winetest
from images import expand_565, load_bmp, to_display_565
from winebox import WineBox

# Per flame: its rectangle (left, top, right, bottom) and hot-spot band, inclusive.
FLAMES = [
    ("front left", (149, 127, 198, 224), (170, 210, 184, 224)),
    ("front right", (430, 128, 479, 225), (444, 211, 458, 225)),
    ("middle left", (183, 159, 232, 256), (208, 250, 217, 256)),
    ("middle right", (387, 159, 436, 256), (412, 250, 421, 256)),
    ("rear left", (202, 178, 251, 275), (231, 272, 235, 275)),
    ("rear right", (365, 179, 414, 276), (394, 273, 398, 276)),
]
ALL_RECTANGLES = [rectangle for _, rectangle, _ in FLAMES]
EMBLEM_NEAREST = (200, 120, 440, 360)
WARM_UP = 3.0  # seconds of fire before the first screenshot
SHOTS = 8
SHOT_INTERVAL = 0.3


def ramp_value(heat):
    """The 16-bit colour of a hot cell, 5-6-5."""
    if heat <= 61:
        return 0x0780
    if heat <= 123:
        return ((((heat - 30) >> 3) + 12) << 11) + 0x07C0 + (heat - 62) // 3
    return 0xFFDF


RAMP_COLOURS = {expand_565(ramp_value(heat)) for heat in range(37, 256)}


def burning_in_band(shot, band):
    """Share of the band's pixels that show a flame colour."""
    left, top, right, bottom = band
    pixels = [shot.pixel(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)]
    return sum(p in RAMP_COLOURS for p in pixels) / len(pixels)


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
        corridor = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
        outside = ALL_RECTANGLES + [EMBLEM_NEAREST]
        with WineBox(winetest.paths.build) as box:
            saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), ["/s"])
            winetest.wait_for_picture(self, box, corridor, outside, name="before_flames")
            time.sleep(WARM_UP)
            shots = []
            for _ in range(SHOTS):
                shots.append(box.screenshot_565())
                time.sleep(SHOT_INTERVAL)
            self.assertTrue(saver.running(), "the saver ended by itself")
            box.key("space")
            self.assertEqual(saver.wait(20), 0)
        shots[-1].save(os.path.join(winetest.paths.build, f"bowl_flames_{box.backend}.png"))

        for name, rectangle, band in FLAMES:
            with self.subTest(flame=name):
                # A flame climbs at least a quarter of its rectangle above its band.
                climb = (band[1] - rectangle[1]) // 4
                seen = [(burning_in_band(shot, band), flame_height(shot, corridor, rectangle, band),
                         rim_intact(shot, corridor, band)) for shot in shots]
                self.assertTrue(
                    any(burning >= 0.2 and height >= climb and rim for burning, height, rim in seen),
                    f"{name}: no screenshot shows it burning in {band}, {climb} rows high, on an "
                    f"intact rim; (share burning, rows high, rim intact) per shot: {seen}")


if __name__ == "__main__":
    winetest.main()
