"""The native program's sounds as a listener hears them: build/linux/kelto
playing into a private PulseAudio null sink, recorded from its monitor, and
the server's own account of each stream's volume, read as it runs. The
drone's level follows the camera in real time: this holds the real-time
token."""

import signal
import time
import unittest

import native_saver
import winetest
from native_saver import NativeBox
from pulse import PulseSink, db, tone_power

RATE = 4000                          # recording rate: plenty for sounds below 400 Hz
DRONE_LOOP = 28317 / 22050           # seconds
DRONE_HZ = 35 / DRONE_LOOP           # 27.25 Hz, 35 cycles per drone loop
RUMBLE_LOOP = 93858 / 22050          # seconds
RUMBLE_LINE_HZ = 1 / RUMBLE_LOOP     # the rumble is made of whole cycles per loop
FARTHEST_STEP = 141
STEP_DB = 0.10                       # the drone's fall per depth step
RUMBLE_DB = -2.0
# After the streams appear: two rumble loops at least, and until the drone
# has come back this far from its farthest step (about 8 s at a frame every
# 35 ms; longer on a busy machine).
SHORTEST_LISTEN = 2 * RUMBLE_LOOP + 0.5
COME_BACK_DB = 8.0
LONGEST_LISTEN = 30.0


def drone_level(samples, start, count):
    return db(tone_power(samples, RATE, DRONE_HZ, start, count)
              + tone_power(samples, RATE, 2 * DRONE_HZ, start, count))


def drone_levels(samples, begin, window=DRONE_LOOP, hop=0.25):
    """[(seconds from begin to the window's middle, dB)] of the drone. A
    window of one whole loop holds each of the drone's slow beats once."""
    count = int(window * RATE)
    return [((start - begin + count / 2) / RATE, drone_level(samples, start, count))
            for start in range(begin, len(samples) - count, int(hop * RATE))]


def rumble_level(samples, start):
    """Power of the rumble's own lines between 35 and 130 Hz over exactly one
    rumble loop from start, leaving out the lines next to the drone's
    harmonics (see tests/sound/saver_sound_test.py). Averaging four samples
    to one first keeps the pure-Python sums short."""
    rate = RATE // 4
    part = samples[start:start + int(RUMBLE_LOOP * RATE)]
    reduced = [sum(part[i:i + 4]) // 4 for i in range(0, len(part) - 3, 4)]
    total = 0.0
    for line in range(int(35 / RUMBLE_LINE_HZ), int(130 / RUMBLE_LINE_HZ)):
        hz = line * RUMBLE_LINE_HZ
        if abs(hz - round(hz / DRONE_HZ) * DRONE_HZ) > 2.0:
            total += tone_power(reduced, rate, hz)
    return db(total)


def both_streams(pulse):
    streams = pulse.streams()
    return streams if len(streams) == 2 else None


class HeardSounds(unittest.TestCase):
    """One run in a small window: the streams, their volumes while the camera
    pulls back to its farthest point and comes nearer, what the sink heard."""

    @classmethod
    def setUpClass(cls):
        with NativeBox(winetest.paths.build) as box, PulseSink() as pulse:
            host = box.make_window(160, 120)
            recording = pulse.start_recording(RATE)
            kelto = box.start(["--window-id", host.id], env=pulse.client_env())
            cls.streams = box.wait_for(lambda: both_streams(pulse), 30)
            # (seconds, {name: dB}) from the server, as often as pactl answers.
            cls.volumes = []
            first = time.monotonic()
            farthest = 0.0
            while time.monotonic() - first < LONGEST_LISTEN:
                seen = {stream.name: stream.volume_db for stream in pulse.streams()}
                now = time.monotonic() - first
                cls.volumes.append((now, seen))
                drone = seen.get("drone", 0.0)
                farthest = min(farthest, drone)
                if (now > SHORTEST_LISTEN and farthest <= -(FARTHEST_STEP - 2) * STEP_DB
                        and drone >= farthest + COME_BACK_DB):
                    break
            listened = time.monotonic() - first
            cls.running = kelto.running()
            kelto.signal(signal.SIGTERM)
            cls.exit_code = kelto.wait(10)
            # The server lets go of a closed stream in its own time.
            deadline = time.monotonic() + 5
            cls.streams_after = pulse.streams()
            while cls.streams_after and time.monotonic() < deadline:
                cls.streams_after = pulse.streams()
            samples = recording.stop()
            cls.stderr = kelto.stderr()
        cls.begin = next(i for i, value in enumerate(samples) if abs(value) > 300)
        cls.samples = samples[:cls.begin + int(listened * RATE)]

    def drone_volumes(self):
        return [(t, seen["drone"]) for t, seen in self.volumes if "drone" in seen]

    def test_plays_two_streams_of_its_own(self):
        self.assertEqual(sorted(s.name for s in self.streams), ["drone", "rumble"], self.streams)
        self.assertEqual({s.application for s in self.streams}, {"KELTO"}, self.streams)

    def test_rumble_stays_at_its_volume(self):
        rumble = [seen.get("rumble") for _, seen in self.volumes]
        self.assertEqual(set(rumble), {RUMBLE_DB})

    def test_drone_volume_is_a_depth_step_of_a_tenth_of_a_decibel(self):
        volumes = self.drone_volumes()
        self.assertGreater(len(volumes), 50)
        for t, volume in volumes:
            steps = -volume / STEP_DB
            self.assertAlmostEqual(steps, round(steps), delta=0.05, msg=f"{volume} dB at {t:.2f} s")
            self.assertTrue(0 <= round(steps) <= FARTHEST_STEP, f"{volume} dB at {t:.2f} s")

    def test_drone_falls_to_the_farthest_step_and_comes_back(self):
        volumes = [v for _, v in self.drone_volumes()]
        lowest = volumes.index(min(volumes))
        falling, rising = volumes[:lowest + 1], volumes[lowest:]
        self.assertEqual(falling, sorted(falling, reverse=True))
        self.assertEqual(rising, sorted(rising))
        # Polled about every 20 ms, the farthest step's 35 ms may fall between two looks.
        self.assertLessEqual(min(volumes), -(FARTHEST_STEP - 2) * STEP_DB)
        self.assertGreaterEqual(volumes[0], -20 * STEP_DB)
        self.assertGreater(volumes[-1], min(volumes) + 3)

    def test_ends_with_code_0_and_leaves_no_stream(self):
        self.assertTrue(self.running, self.stderr)
        self.assertEqual(self.exit_code, 0, self.stderr)
        self.assertEqual(self.streams_after, [])

    def test_contains_the_drones_27_and_54_hz_components(self):
        count = RATE
        starts = range(self.begin, len(self.samples) - count, RATE // 4)
        # The floor makes a silent window's margin 0 dB rather than no number.
        floor = 1e-12
        for hz in (DRONE_HZ, 2 * DRONE_HZ):
            for offset in (-5.0, -3.5, 3.5, 5.0):
                margins = sorted(
                    db(tone_power(self.samples, RATE, hz, start, count) + floor)
                    - db(tone_power(self.samples, RATE, hz + offset, start, count) + floor)
                    for start in starts)
                with self.subTest(hz=round(hz, 2), neighbour=round(hz + offset, 2)):
                    self.assertGreater(margins[len(margins) // 2], 12, margins)

    def test_heard_drone_falls_about_14_db_and_comes_back(self):
        levels = drone_levels(self.samples, self.begin)
        far_time, far = min(levels, key=lambda item: item[1])
        near = max(level for t, level in levels if t < far_time)
        after = [level for t, level in levels if t > far_time]
        # The 14.1 dB set is heard as about 12 (11.8 to 12.7 measured, idle
        # and busy): a window of a whole drone loop spans the farthest point
        # and the first frames' fall. 15 dB is 12 hundredths a step, not 10.
        self.assertGreater(near - far, 10.5, levels)
        self.assertLess(near - far, 15, levels)
        self.assertGreater(max(after), far + 5, levels)

    def test_contains_the_rumble_through_and_after_its_first_loop(self):
        loop = int(RUMBLE_LOOP * RATE)
        levels = [rumble_level(self.samples, start)
                  for start in range(self.begin, len(self.samples) - loop, loop // 2)]
        self.assertGreaterEqual(len(levels), 3)
        for level in levels:
            self.assertGreater(level, -32, levels)


if __name__ == "__main__":
    native_saver.main()
