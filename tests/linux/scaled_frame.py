"""What the native program shows in a window of any size: its 640x480 frame
scaled to fit keeping 4:3, centred, with black bars beside or above, filtered
bilinearly, and on it the corridor picture, the six flames and the emblem.

The picture's rectangle is the part that is not black (the corridor
picture's edges never are). Inside it, a screenshot is compared with the
corridor picture scaled here the way a bilinear filter does it (each window
pixel's centre mapped back into the frame, the four nearest frame pixels
weighed) at sample points outside the flames and the emblem's nearest
extent as the build wrote them (flames.load_layout); a filtered picture
shows colours that no 16-bit frame pixel has. A flame is drawn where its
hot-spot band shows fire colours, the emblem where its extent, outside the
flames, differs from the corridor picture.
"""

import math
import os
import time
from dataclasses import dataclass

import flames
import winetest
from images import expand_565, expand_565_rounded, load_bmp, to_display_565

FRAME = (640, 480)
# A sample's colour may differ this much from the computed one (per channel):
# the filter's fixed-point weights and either way of widening a 16-bit colour.
TOLERANCE = 12
# How many of the compared samples must lie within TOLERANCE.
AGREEING_SHARE = 0.99
# The emblem counts as drawn where a sample is this far from the corridor
# picture.
DRAWN = 40
SAMPLES = 20000  # at most, spread evenly over the picture


def expected_rectangle(width, height):
    """(x, y, w, h) of the frame in a window of width x height: as large as
    fits at 4:3, centred."""
    scale = min(width / FRAME[0], height / FRAME[1])
    w, h = round(FRAME[0] * scale), round(FRAME[1] * scale)
    return (width - w) // 2, (height - h) // 2, w, h


def picture_rectangle(shot):
    """(x, y, w, h) of the part of the screenshot that is not black: the bars
    are, the corridor picture's edges never are. None when all is black."""
    stride = shot.width * 3
    rows = [shot.data[y * stride:(y + 1) * stride] for y in range(shot.height)]
    lit = [y for y, row in enumerate(rows) if row.strip(b"\0")]
    if not lit:
        return None
    left = min(len(rows[y]) - len(rows[y].lstrip(b"\0")) for y in lit) // 3
    right = max(len(rows[y].rstrip(b"\0")) for y in lit) // 3
    return left, lit[0], right - left, lit[-1] - lit[0] + 1


CORRIDOR = -1  # a sample's kind: the corridor; 0 to 5 a flame's rectangle
EMBLEM = 6  # the emblem's extent, outside the flames


@dataclass
class Sample:
    x: int  # in the screenshot
    y: int
    want: tuple  # the bilinearly scaled corridor picture's colour there
    kind: int  # CORRIDOR, a flame's number or EMBLEM


class Expectation:
    """The corridor picture and the layout of what is drawn over it, and
    the samples that a picture rectangle is checked at."""

    def __init__(self, corridor, layout):
        self.corridor = corridor
        self.layout = layout
        self._plans = {}

    def corridor_at(self, u, v):
        """The corridor picture at frame position (u, v), bilinearly (edges repeated)."""
        u = min(max(u, 0.0), FRAME[0] - 1.0)
        v = min(max(v, 0.0), FRAME[1] - 1.0)
        x0, y0 = min(int(u), FRAME[0] - 2), min(int(v), FRAME[1] - 2)
        fx, fy = u - x0, v - y0
        p = self.corridor.pixel
        corners = ((p(x0, y0), (1 - fx) * (1 - fy)), (p(x0 + 1, y0), fx * (1 - fy)),
                   (p(x0, y0 + 1), (1 - fx) * fy), (p(x0 + 1, y0 + 1), fx * fy))
        return tuple(sum(colour[c] * weight for colour, weight in corners) for c in range(3))

    def samples(self, rectangle):
        """Window pixels of the picture at rectangle (x, y, w, h), evenly
        spread, each with its colour and kind; none within two frame pixels
        of the edges, where a filter may blend in what lies beyond, nor of a
        flame's or the emblem's rectangle without belonging to it."""
        if rectangle not in self._plans:
            self._plans[rectangle] = self._plan(rectangle)
        return self._plans[rectangle]

    def _plan(self, rectangle):
        x, y, w, h = rectangle
        step = max(1, math.isqrt(w * h // SAMPLES))
        border = 2
        found = []
        for j in range(0, h, step):
            v = (j + 0.5) * FRAME[1] / h - 0.5
            if not border <= v <= FRAME[1] - 1 - border:
                continue
            for i in range(0, w, step):
                u = (i + 0.5) * FRAME[0] / w - 0.5
                if not border <= u <= FRAME[0] - 1 - border:
                    continue
                kind = self._kind(u, v)
                if kind is not None and kind not in range(len(self.layout.flames)):
                    found.append(Sample(x + i, y + j, self.corridor_at(u, v), kind))
        # The hot-spot bands are a few frame pixels each: every window pixel.
        for number, flame in enumerate(self.layout.flames):
            x0, y0, x1, y1 = flame.band
            for j in range(int(y0 * h / FRAME[1]), int((y1 + 1) * h / FRAME[1]) + 1):
                for i in range(int(x0 * w / FRAME[0]), int((x1 + 1) * w / FRAME[0]) + 1):
                    u = (i + 0.5) * FRAME[0] / w - 0.5
                    v = (j + 0.5) * FRAME[1] / h - 0.5
                    if _inside(u, v, flame.band) and i < w and j < h:
                        found.append(Sample(x + i, y + j, self.corridor_at(u, v), number))
        return found

    def _kind(self, u, v):
        """A flame's number in its hot-spot band, EMBLEM in the emblem's extent
        outside the flames' rectangles, CORRIDOR two frame pixels away from
        all of them, else None."""
        flames_at = [flame.rectangle for flame in self.layout.flames]
        for number, flame in enumerate(self.layout.flames):
            if _inside(u, v, flame.band):
                return number
        if any(_inside(u, v, rectangle) for rectangle in flames_at):
            return None
        if _inside(u, v, self.layout.emblem_nearest):
            return EMBLEM
        if any(_inside(u, v, rectangle, 2) for rectangle in self.layout.masks()):
            return None
        return CORRIDOR


def _inside(u, v, rectangle, margin=0):
    x0, y0, x1, y1 = rectangle
    return x0 - margin <= u <= x1 + margin and y0 - margin <= v <= y1 + margin


def load_expectation():
    corridor = load_bmp(winetest.paths.asset("corridor.bmp")).map(to_display_565)
    return Expectation(corridor, flames.load_layout())


def distance(a, b):
    return max(abs(a[c] - b[c]) for c in range(3))


@dataclass
class Findings:
    """What a screenshot shows against the expectation (see picture_problem)."""
    rectangle: tuple  # of the non-black part, or None
    compared: int = 0  # corridor samples outside flames and emblem
    agreeing: int = 0  # of those, within TOLERANCE of the bilinear picture
    worst: tuple = None  # (x, y, got, want) of the farthest one
    between: int = 0  # of those, a colour of no 16-bit frame pixel: filtered
    # Per flame, samples of its hot-spot band in a fire colour; then the
    # emblem's, far from the corridor picture.
    drawn: tuple = (0,) * (EMBLEM + 1)


def examine(shot, expectation):
    """Findings for one screenshot of the window (or screen) the program draws in."""
    findings = Findings(picture_rectangle(shot))
    if findings.rectangle is None or findings.rectangle[2] < 2 or findings.rectangle[3] < 2:
        return findings
    data, width = shot.data, shot.width
    drawn = [0] * (EMBLEM + 1)
    worst = -1
    for sample in expectation.samples(findings.rectangle):
        at = (sample.y * width + sample.x) * 3
        got = tuple(data[at:at + 3])
        gap = distance(got, sample.want)
        if sample.kind == EMBLEM:
            drawn[EMBLEM] += gap > DRAWN
            continue
        if sample.kind != CORRIDOR:
            drawn[sample.kind] += _is_fire(got)
            continue
        findings.compared += 1
        findings.agreeing += gap <= TOLERANCE
        findings.between += not _is_widened_565(got)
        if gap > worst:
            worst = gap
            findings.worst = (sample.x, sample.y, got, tuple(round(c) for c in sample.want))
    findings.drawn = tuple(drawn)
    return findings


# Per channel, the values a 16-bit frame's colour takes once widened, either way.
_WIDENED = tuple({widen(value << shift)[channel] for widen in (expand_565, expand_565_rounded)
                  for value in range(top + 1)}
                 for channel, (shift, top) in enumerate(((11, 31), (5, 63), (0, 31))))


def _is_widened_565(colour):
    return all(colour[c] in _WIDENED[c] for c in range(3))


def _is_fire(colour):
    """A colour of the flames' hot ramp (green through yellow), or a blend
    mostly of them: bright, and green well above blue, which neither the
    stone nor the emblem's silver shows."""
    r, g, b = colour
    return g >= 200 and g >= r and g >= b + 60


def rectangle_problem(found, width, height):
    """None when the picture's rectangle is where a window of width x height
    puts it (each edge within a pixel: rounding), else what is wrong."""
    want = expected_rectangle(width, height)
    if found is None:
        return f"all black, want the picture at {want}"
    x, y, w, h = found
    wx, wy, ww, wh = want
    edges = ((x, wx), (y, wy), (x + w, wx + ww), (y + h, wy + wh))
    if any(abs(got - expected) > 1 for got, expected in edges):
        return f"the picture covers {found} (x, y, w, h), want {want}"
    return None


def picture_problem(seen, expectation, width, height, filtered=True):
    """None when the findings of a few screenshots in a row, the last one
    last, show KELTO scaled into width x height: in the last one the
    rectangle and the corridor, bilinearly scaled (filtered: with colours
    between the frame's, as at any scale but 1:1); in one of them at least,
    each flame and the emblem. Else what is wrong, in a line or two."""
    last = seen[-1]
    problem = rectangle_problem(last.rectangle, width, height)
    if problem:
        return problem
    if last.compared == 0:
        return "no corridor sample to compare"
    if last.agreeing < AGREEING_SHARE * last.compared:
        x, y, got, want = last.worst
        return (f"{last.compared - last.agreeing} of {last.compared} corridor samples differ "
                f"by more than {TOLERANCE}; the farthest at ({x}, {y}): got {got}, want {want}")
    if filtered and last.between < 0.2 * last.compared:
        return (f"only {last.between} of {last.compared} corridor samples have a colour between "
                f"the frame's: not filtered")
    unlit = [flame.name for number, flame in enumerate(expectation.layout.flames)
             if not any(findings.drawn[number] for findings in seen)]
    if unlit:
        return f"no flame drawn in {', '.join(unlit)}"
    if not any(findings.drawn[EMBLEM] for findings in seen):
        return "no emblem drawn in its extent"
    return None


def wait_for_kelto(test, take_shot, expectation, size, filtered=True, timeout=30, name=None):
    """Takes screenshots (take_shot()) until the last few show KELTO at size
    (picture_problem); after timeout seconds fails test with the last
    problem, the last screenshot saved as <build>/failed-screenshots/native/
    <test>[.<name>].png. Returns the last screenshot."""
    width, height = size
    seen = []
    deadline = time.monotonic() + timeout
    while True:
        shot = take_shot()
        seen = seen[-5:] + [examine(shot, expectation)]
        problem = picture_problem(seen, expectation, width, height, filtered)
        if problem is None:
            return shot
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    folder = os.path.join(winetest.paths.build, "failed-screenshots", "native")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, test.id().split(".", 1)[-1] + (f".{name}" if name else "") + ".png")
    shot.save(path)
    test.fail(f"{width}x{height}: {problem}\nscreenshot: {path}")
