"""The six torch flames on the running saver's screen, for the Wine tests that
look at them.

The layout comes from the saver's own header: the build writes it into
<build>/flame_layout.json (tests/fire/write_flame_layout.cpp), so these tests
find the flames wherever the saver draws them. Its values are checked against
their written-out figures natively, in tests/fire/fire_draw_test.cpp. The
emblem's extent at its nearest, which may cover the flames, comes likewise
from the saver's own scene: <build>/emblem_extent.json
(tests/emblem/write_emblem_extent.cpp).
"""

import json
import os
import time
from dataclasses import dataclass

import winetest
from images import expand_565, load_bmp, to_display_565
from winebox import WineBox


@dataclass
class Flame:
    name: str
    rectangle: tuple  # (left, top, right, bottom), edges included
    band: tuple  # the drawn part of the hot-spot band, likewise


@dataclass
class Layout:
    flames: list
    hot_colours: set  # how the gdi back end shows the colours of hot cells
    emblem_nearest: tuple  # the most the emblem covers, at its nearest; edges included

    def masks(self):
        """The flames' rectangles and the emblem's extent: outside them the
        screen shows the corridor picture as it is."""
        return [flame.rectangle for flame in self.flames] + [self.emblem_nearest]


def load_layout():
    with open(os.path.join(winetest.paths.build, "flame_layout.json")) as file:
        data = json.load(file)
    with open(os.path.join(winetest.paths.build, "emblem_extent.json")) as file:
        emblem_nearest = tuple(json.load(file)["nearest"])
    flames = [Flame(f["name"], tuple(f["rectangle"]), tuple(f["hot_spot_band"]))
              for f in data["flames"]]
    return Layout(flames, {expand_565(value) for value in data["hot_colours"]}, emblem_nearest)


@dataclass
class Watched:
    corridor: object  # the corridor picture as the 16-bit display shows it
    shots: list  # screenshot_565() images, oldest first
    backend: str


def watch_flames(test, layout, warm_up, count, interval):
    """Starts the full-screen saver, waits for the corridor picture, lets the
    fire burn for warm_up seconds, takes count screenshots interval seconds
    apart, and ends the saver with a key press; fails test if it ended by itself
    or with an exit code other than 0."""
    corridor = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
    with WineBox(winetest.paths.build) as box:
        saver = box.start(winetest.paths.windows_file("saver/kelto.scr"), ["/s"])
        winetest.wait_for_picture(test, box, corridor, layout.masks(), name="before_flames")
        time.sleep(warm_up)
        shots = []
        for _ in range(count):
            shots.append(box.screenshot_565())
            time.sleep(interval)
        test.assertTrue(saver.running(), "the saver ended by itself")
        box.key("space")
        test.assertEqual(saver.wait(20), 0)
    return Watched(corridor, shots, box.backend)
