"""The sounds as a listener hears them: the real kelto.scr under Wine playing
through winepulse into a private PulseAudio null sink, recorded from its
monitor. Also the loader table against the real DirectSound, and the saver
without any sound device."""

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
    return found


def drone_level(samples, start, count):
    return db(tone_power(samples, RATE, DRONE_HZ, start, count)
              + tone_power(samples, RATE, 2 * DRONE_HZ, start, count))


def drone_levels(samples, begin, window=1.0, hop=0.25):
    """[(seconds from begin, dB)] over windows that hold no dropout: a stall
    breaks the tone's phase and would cancel part of it inside a window."""
    count, stalls = int(window * RATE), dropouts(samples)
    levels = []
    for start in range(begin, len(samples) - count, int(hop * RATE)):
        if not any(a < start + count and b > start for a, b in stalls):
            levels.append(((start - begin) / RATE, drone_level(samples, start, count)))
    return levels


def rumble_level(samples, centre, earliest):
    """Power of the rumble's own lines between 35 and 130 Hz over exactly one
    rumble loop around `centre`, leaving out the lines next to the drone's
    harmonics. One whole loop holds each of its swells once, so the level does
    not depend on where the window starts. Averaging four samples to one first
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
        if abs(hz - nearest) > 1.0:
            total += tone_power(reduced, rate, hz, hann=False)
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
            recording = pulse.start_recording(RATE)
            saver = box.start(scr, ["/s"], env=pulse.client_env())
            time.sleep(6)
            cls.streams = pulse.sink_inputs()
            time.sleep(20)
            box.key("space")
            cls.exit_code = saver.wait(30)
            cls.samples = recording.stop()
        cls.begin = sound_start(cls.samples)

    def test_plays_through_winepulse_and_ends_with_code_0(self):
        self.assertIn('application.name = "kelto.scr"', self.streams)
        self.assertEqual(self.exit_code, 0)

    def test_contains_the_drones_27_and_54_hz_components(self):
        start, count = self.begin, 6 * RATE
        for hz in (DRONE_HZ, 2 * DRONE_HZ):
            peak = db(tone_power(self.samples, RATE, hz, start, count))
            for offset in (-5.0, -3.0, 3.0, 5.0):
                with self.subTest(hz=round(hz, 2), neighbour=round(hz + offset, 2)):
                    around = db(tone_power(self.samples, RATE, hz + offset, start, count))
                    self.assertGreater(peak, around + 12)

    def test_contains_the_rumble(self):
        level = rumble_level(self.samples, self.begin + 3 * RATE, self.begin)
        self.assertGreater(level, -32)

    def test_drone_falls_about_14_db_at_the_farthest_point_and_comes_back(self):
        levels = drone_levels(self.samples, self.begin)
        self.assertGreater(len(levels), 12, "playback stalled in nearly every window")
        far_time, far = min(levels, key=lambda item: item[1])
        before = [level for t, level in levels if t < far_time]
        after = [level for t, level in levels if t > far_time]
        self.assertTrue(before and after, f"farthest point at the edge ({far_time} s)")
        near = max(before)
        self.assertGreater(near - far, 11, levels)
        self.assertLess(near - far, 17, levels)
        self.assertGreater(max(after), near - 3, levels)

    def test_rumble_stays_level_while_the_drone_moves(self):
        levels = drone_levels(self.samples, self.begin)
        far_time, _ = min(levels, key=lambda item: item[1])
        near_time, _ = max((item for item in levels if item[0] > far_time),
                           key=lambda item: item[1])
        at_far = rumble_level(self.samples, self.begin + int((far_time + 0.5) * RATE), self.begin)
        at_near = rumble_level(self.samples, self.begin + int((near_time + 0.5) * RATE),
                               self.begin)
        self.assertLess(abs(at_far - at_near), 1.5, (at_near, at_far))


class LoaderOnRealDirectSound(unittest.TestCase):
    def test_wave_image_table_on_the_real_sound_system(self):
        exe = winetest.paths.windows_file("tests/windows/sound/sound_test.exe")
        with WineBox(winetest.paths.build) as box, PulseSink() as pulse:
            use_wine_pulse(box)
            env = dict(pulse.client_env(), KELTO_REAL_DSOUND="1")
            run = box.start(exe, ["--gtest_color=no", "--gtest_filter=*RealLoad*"],
                            cwd=os.path.dirname(exe), env=env)
            code = run.wait(120)
            output = run.output()
        self.assertEqual(code, 0, output)
        self.assertIn("PASSED", output)
        self.assertNotIn("SKIPPED", output)


class NoSoundDevice(unittest.TestCase):
    def test_saver_runs_silently_and_ends_normally(self):
        scr = winetest.paths.windows_file("saver/kelto.scr")
        with WineBox(winetest.paths.build) as box:
            # Without a server winepulse finds no device: DirectSoundCreate fails.
            use_wine_pulse(box)
            saver = box.start(scr, ["/s"], env={"PULSE_SERVER": "unix:/nonexistent"})
            picture = box.wait_for(lambda: len(box.screenshot().colours()) > 50, 30)
            self.assertTrue(picture)
            time.sleep(2)
            self.assertTrue(saver.running())
            box.key("space")
            self.assertEqual(saver.wait(30), 0)


if __name__ == "__main__":
    winetest.main()
