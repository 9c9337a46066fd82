"""The native program as a hack of Debian's real XScreenSaver daemon, on an
Xvfb of the test's own: the daemon, run as an unprivileged user with a HOME
of its own (native_saver.ScreenSaverDaemon), is activated and runs it on
every screen, each showing KELTO at the screen's size; a key ends it, and
neither a process of it nor its sound stream is left. The program on two
screens is the copy `cmake --install` put where XScreenSaver looks, beside its
settings file: one file that runs without the build."""

import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import native_saver
import winetest
from native_saver import NativeBox, ScreenSaverDaemon
from pulse import PulseSink
from scaled_frame import load_expectation, wait_for_kelto


class XScreenSaverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expectation = load_expectation()
        # Readable by the daemon's user.
        cls.prefix = tempfile.mkdtemp(prefix="kelto-install-")
        os.chmod(cls.prefix, 0o755)
        subprocess.run(["cmake", "--install", winetest.paths.build, "--prefix", cls.prefix],
                       stdout=subprocess.DEVNULL, check=True, timeout=60)
        cls.installed = os.path.join(cls.prefix, "libexec", "xscreensaver", "kelto")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_settings_file_installed_beside_the_hacks_settings(self):
        path = os.path.join(self.prefix, "share", "xscreensaver", "config", "kelto.xml")
        saver = ElementTree.parse(path).getroot()
        self.assertEqual((saver.tag, saver.get("name"), saver.get("_label")),
                         ("screensaver", "kelto", "KELTO"))
        self.assertEqual([c.get("arg") for c in saver.findall("command")], ["--root"])
        sound = saver.findall("boolean")
        self.assertEqual([(b.get("id"), b.get("arg-unset"), b.get("arg-set")) for b in sound],
                         [("sound", "--no-sound", None)])
        self.assertTrue(saver.findtext("_description").strip())

    def test_activated_it_shows_kelto_and_a_key_ends_it(self):
        with PulseSink() as pulse, NativeBox(winetest.paths.build) as box:
            # The hack runs as the daemon's user; the server's folder is the test's.
            os.chmod(os.path.dirname(pulse.socket), 0o711)
            with ScreenSaverDaemon(box, env=pulse.client_env()) as daemon:
                daemon.activate()
                daemon.wait_for_hacks(1)
                wait_for_kelto(self, box.screenshot, self.expectation, (1024, 768))
                box.wait_for(lambda: len(pulse.streams()) == 2, 20)  # the drone and the rumble
                daemon.deactivate_by_key("space")
                self.assertEqual(pulse.streams(), [], "a sound stream left")

    def test_one_hack_a_screen_each_at_its_size(self):
        sizes = [(1024, 768), (800, 600)]
        screens = [f"{width}x{height}x24" for width, height in sizes]
        with NativeBox(winetest.paths.build, screens=screens) as box, \
                ScreenSaverDaemon(box, program_line=f"{self.installed} --root --no-sound") as daemon:
            daemon.activate()
            daemon.wait_for_hacks(len(sizes))
            for number, size in enumerate(sizes):
                wait_for_kelto(self, lambda: box.screenshot(number), self.expectation, size,
                               name=f"screen{number}")
            daemon.deactivate_by_key("space")


if __name__ == "__main__":
    native_saver.main()
