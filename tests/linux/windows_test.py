"""The native program in windows of every size, on an Xvfb of the test's
own: its 640x480 frame scaled to fit keeping 4:3, centred between black
bars, filtered (colours between neighbouring frame pixels), showing the
corridor, the flames and the emblem (scaled_frame); following a window
resized while it runs, a 1x1 one included; in its own window 640x480 titled
KELTO, the frame exactly."""

import signal
import native_saver
import winetest
from images import normalise_565
from native_saver import BoxTestCase
from scaled_frame import load_expectation, wait_for_kelto

# Large enough for the largest window.
SCREEN = "3840x2160x24"
TITLE = "^KELTO$"


class WindowsTest(BoxTestCase):
    screens = [SCREEN]
    # Not black, so that the bars are the program's own.
    background = 0x3060C0

    @classmethod
    def setUpClass(cls):
        cls.expectation = load_expectation()
        super().setUpClass()

    def assert_shows_kelto(self, window, size, filtered=True, name=None):
        return wait_for_kelto(self, lambda: self.box.screenshot(window=window), self.expectation,
                              size, filtered, name=name)

    def end(self, kelto):
        kelto.signal(signal.SIGTERM)
        self.assertEqual(kelto.wait(20), 0, kelto.stderr())

    def test_scaled_into_a_window_of_any_size(self):
        sizes = [
            (160, 120),  # the settings program's preview
            (320, 240),
            (1024, 768),
            (1000, 500),  # wider than 4:3: bars beside
            (500, 700),  # taller: bars above and below
            (1920, 1080),
            (1366, 768),
            (3840, 2160),
        ]
        for size in sizes:
            with self.subTest(size=size):
                host = self.window(*size)
                kelto = self.start(["--window-id", host.id])
                self.assert_shows_kelto(host.id, size, name=f"{size[0]}x{size[1]}")
                self.end(kelto)

    def test_the_ways_of_naming_its_window(self):
        ways = [
            ("--window-id in hex", lambda host: (["--window-id", host.id], {})),
            ("-window-id in decimal", lambda host: (["-window-id", str(host.number)], {})),
            ("XSCREENSAVER_WINDOW", lambda host: ([], {"XSCREENSAVER_WINDOW": host.id})),
            ("--root with XSCREENSAVER_WINDOW, as XScreenSaver runs it",
             lambda host: (["--root"], {"XSCREENSAVER_WINDOW": host.id})),
        ]
        size = (400, 300)
        for name, arguments in ways:
            with self.subTest(name):
                host = self.window(*size)
                args, env = arguments(host)
                kelto = self.start(args, env)
                self.assert_shows_kelto(host.id, size)
                self.assertEqual(self.box.windows_named(TITLE), [], "a window of its own")
                self.end(kelto)

    def test_root_window(self):
        kelto = self.start(["--root"])
        self.assert_shows_kelto(None, (3840, 2160))
        self.assertEqual(self.box.windows_named(TITLE), [], "a window of its own")
        self.end(kelto)

    def test_follows_its_window_resized(self):
        host = self.window(640, 480)
        kelto = self.start(["--window-id", host.id])
        self.assert_shows_kelto(host.id, (640, 480), filtered=False, name="first")
        for size in [(1200, 600), (300, 500), (1, 1), (800, 600)]:
            host.resize(*size)
            if size == (1, 1):
                self.assertIsNone(kelto.wait(2), f"ended in a 1x1 window: {kelto.stderr()}")
            else:
                self.assert_shows_kelto(host.id, size, name=f"{size[0]}x{size[1]}")
        self.end(kelto)

    def test_a_1x1_window(self):
        host = self.window(1, 1)
        kelto = self.start(["--window-id", host.id])
        self.assertIsNone(kelto.wait(3), f"ended in a 1x1 window: {kelto.stderr()}")
        self.end(kelto)

    def test_its_own_window_shows_the_frame_exactly_and_follows_resizes(self):
        kelto = self.start()
        window = self.box.wait_for(lambda: self.box.windows_named(TITLE), 30)[0]
        self.assertEqual(self.box.window_geometry(window)[2:], (640, 480))
        shot = self.assert_shows_kelto(window, (640, 480), filtered=False)
        winetest.assert_same_picture(self, normalise_565(shot), self.expectation.corridor,
                                     self.expectation.layout.masks())
        size = (1000, 600)
        self.box.x("xdotool", "windowsize", str(int(window, 0)), *map(str, size))
        self.assert_shows_kelto(window, size, name="resized")
        self.end(kelto)


if __name__ == "__main__":
    native_saver.main()
