"""The sounds as a listener hears them: the real kelto.scr under Wine playing
through winepulse into a private PulseAudio null sink, recorded from its
monitor. The levels follow the camera in real time, so this runs with no other
Wine test beside it (tests/sound/sound_devices_test.py has the rest)."""

import array
import os
import time
import unittest

import winetest
from pulse import PulseSink, db, tone_power, use_wine_pulse
from winebox import WineBox

RATE = 4000                         # recording rate: plenty for sounds below 400 Hz
DRONE_HZ = 22050 * 35 / 28317       # 27.25 Hz, 35 cycles per drone loop
RUMBLE_LOOP = 93858 / 22050         # seconds
RUMBLE_LINE_HZ = 1 / RUMBLE_LOOP    # the rumble is made of whole cycles per loop


def dropouts(samples, shortest=0.006, quiet=40):
    """(start, end) sample ranges where playback stalled: the loud drone never
    stays this near zero for `shortest` seconds while it plays. A loaded
    machine starves Wine's mixer now and then."""
    found, run = [], 0
    for i, value in enumerate(samples):
        if abs(value) < quiet:
            run += 1
            continue
        if run >= shortest * RATE:
            found.append((i - run, i))
        run = 0
    if run:
        found.append((len(samples) - run, len(samples)))
    return found


def drone_level(samples, start, count):
    return db(tone_power(samples, RATE, DRONE_HZ, start, count)
              + tone_power(samples, RATE, 2 * DRONE_HZ, start, count))


def clean_windows(samples, begin, window=1.0, hop=0.25):
    """Starts of the windows after `begin` that hold no dropout: a stall
    breaks the tone's phase and would cancel or smear it inside a window."""
    count, stalls = int(window * RATE), dropouts(samples)
    return [start for start in range(begin, len(samples) - count, int(hop * RATE))
            if not any(a < start + count and b > start for a, b in stalls)]


def drone_levels(samples, begin, window=1.0):
    """[(seconds from begin, dB)] of the drone over the clean windows."""
    count = int(window * RATE)
    return [((start - begin) / RATE, drone_level(samples, start, count))
            for start in clean_windows(samples, begin, window)]


def rumble_level(samples, centre, earliest):
    """Power of the rumble's own lines between 35 and 130 Hz over exactly one
    rumble loop around `centre`, leaving out the lines next to the drone's
    harmonics. One whole loop holds each of its swells once, so the level does
    not depend on where the window starts. The Hann window keeps the loud
    drone's harmonics from leaking into the rumble's lines. Averaging four samples to one first
    keeps the pure-Python sums short; nothing above 400 Hz is worth keeping."""
    rate = RATE // 4
    count = int(RUMBLE_LOOP * RATE)
    start = max(earliest, min(len(samples) - count, centre - count // 2))
    part = samples[start:start + count]
    reduced = array.array("h", (sum(part[i:i + 4]) // 4 for i in range(0, len(part) - 3, 4)))
    total = 0.0
    for line in range(int(35 / RUMBLE_LINE_HZ), int(130 / RUMBLE_LINE_HZ)):
        hz = line * RUMBLE_LINE_HZ
        nearest = round(hz / DRONE_HZ) * DRONE_HZ
        if abs(hz - nearest) > 2.0:
            total += tone_power(reduced, rate, hz)
    return db(total)


def sound_start(samples):
    """Index of the first sample of the saver's sound."""
    return next(i for i, value in enumerate(samples) if abs(value) > 300)


class SaverSound(unittest.TestCase):
    """One saver run of about two and a half depth cycles, measured in parts."""

    @classmethod
    def setUpClass(cls):
        scr = winetest.paths.windows_file("saver/kelto.scr")
        with WineBox(winetest.paths.build) as box, PulseSink() as pulse:
            use_wine_pulse(box)
            # A settings file left in the shared prefix could switch the sound off.
            settings = os.path.join(box.windows_dir(), "kelto_scr.dat")
            if os.path.exists(settings):
                os.remove(settings)
            recording = pulse.start_recording(RATE)
            recording_start = time.monotonic()
            saver = box.start(scr, ["/s"], env=pulse.client_env())
            time.sleep(6)
            cls.streams = pulse.sink_inputs()
            time.sleep(20)
            playing = time.monotonic() - recording_start
            box.key("space")
            cls.exit_code = saver.wait(30)
            samples = recording.stop()
        # Only what was heard while the saver surely ran.
        cls.samples = samples[:int(playing * RATE)]
        cls.begin = sound_start(cls.samples)

    def test_plays_through_winepulse_and_ends_with_code_0(self):
        self.assertIn('application.name = "kelto.scr"', self.streams)
        self.assertEqual(self.exit_code, 0)

    def test_contains_the_drones_27_and_54_hz_components(self):
        count = RATE
        starts = clean_windows(self.samples, self.begin)
        self.assertGreater(len(starts), 12, "playback stalled in nearly every window")
        for hz in (DRONE_HZ, 2 * DRONE_HZ):
            for offset in (-5.0, -3.5, 3.5, 5.0):
                margins = sorted(
                    db(tone_power(self.samples, RATE, hz, start, count))
                    - db(tone_power(self.samples, RATE, hz + offset, start, count))
                    for start in starts)
                with self.subTest(hz=round(hz, 2), neighbour=round(hz + offset, 2)):
                    self.assertGreater(margins[len(margins) // 2], 12, margins)

    def test_contains_the_rumble(self):
        level = rumble_level(self.samples, self.begin + 3 * RATE, self.begin)
        self.assertGreater(level, -32)

    def test_drone_falls_about_14_db_at_the_farthest_point_and_comes_back(self):
        levels = drone_levels(self.samples, self.begin)
        self.assertGreater(len(levels), 12, "playback stalled in nearly every window")
        # A depth cycle lasts about 10 s: the recording holds a farthest
        # point at least 3 s from either end.
        last = levels[-1][0]
        far_time, far = min((item for item in levels if 3 <= item[0] <= last - 3),
                            key=lambda item: item[1])
        before = [level for t, level in levels if t < far_time]
        after = [level for t, level in levels if t > far_time]
        near = max(before)
        self.assertGreater(near - far, 11, levels)
        self.assertLess(near - far, 17, levels)
        self.assertGreater(max(after), near - 3, levels)

    def test_rumble_stays_level_while_the_drone_moves(self):
        levels = drone_levels(self.samples, self.begin)
        last = levels[-1][0]
        far_time, _ = min((item for item in levels if 3 <= item[0] <= last - 3),
                          key=lambda item: item[1])
        near_time, _ = max((item for item in levels if item[0] > far_time),
                           key=lambda item: item[1])
        at_far = rumble_level(self.samples, self.begin + int((far_time + 0.5) * RATE), self.begin)
        at_near = rumble_level(self.samples, self.begin + int((near_time + 0.5) * RATE),
                               self.begin)
        # Stalls smear a little of the loud drone into the rumble's lines; the
        # drone itself moves 14 dB between the same two moments.
        self.assertLess(abs(at_far - at_near), 2.5, (at_near, at_far))


if __name__ == "__main__":
    winetest.main()
