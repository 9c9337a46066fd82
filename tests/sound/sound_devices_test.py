"""The sound system under Wine without a recording: the wave loader's table
against the real DirectSound (through winepulse into a private PulseAudio
sink), and the real kelto.scr without any sound device."""

import os
import time
import unittest

import winetest
from pulse import PulseSink, use_wine_pulse
from winebox import WineBox


class LoaderOnRealDirectSound(unittest.TestCase):
    def test_wave_image_table_on_the_real_sound_system(self):
        exe = winetest.paths.windows_file("tests/sound/windows/sound_test.exe")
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
