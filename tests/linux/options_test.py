"""The native program's command line and its endings, on an Xvfb of the
test's own: a bad input gives one line on standard error and exit status 2
(1 for a display that cannot be opened) and leaves nothing running; --help
tells the options; SIGTERM, SIGINT and its window destroyed end it with 0,
and in a window of its own so do Escape, q and a window manager's close."""

import contextlib
import os
import signal

import native_saver
from native_saver import BoxTestCase, processes_of, send_wm_delete

TITLE = "^KELTO$"


class OptionsTest(BoxTestCase):
    def gone_window(self):
        """The id of a window that existed and is gone."""
        window = self.window(64, 48)
        window.destroy()
        return window.number

    def test_bad_inputs_give_one_line_and_their_status(self):
        gone = self.gone_window()
        absent_display = next(f":{n}" for n in range(900, 1000)
                              if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        cases = [
            ("an unknown option", ["--colour"], {}, 2),
            ("an unknown XScreenSaver-style option", ["-colour"], {}, 2),
            ("a stray argument", ["kelto"], {}, 2),
            ("a window id without its value", ["--window-id"], {}, 2),
            ("a window id that is no number", ["--window-id", "0xkelto"], {}, 2),
            ("a hex window id that names no window", ["--window-id", hex(gone)], {}, 2),
            ("a decimal window id that names no window", ["-window-id", str(gone)], {}, 2),
            ("XSCREENSAVER_WINDOW naming no window", ["--root"],
             {"XSCREENSAVER_WINDOW": hex(gone)}, 2),
            ("a display that cannot be opened", [], {"DISPLAY": absent_display}, 1),
            ("a display that cannot be opened, on a window id", ["--window-id", "0x200001"],
             {"DISPLAY": absent_display}, 1),
        ]
        for name, args, env, status in cases:
            with self.subTest(name):
                kelto = self.box.run(args, env)
                self.assertEqual(kelto.wait(0), status, kelto.stderr())
                lines = kelto.stderr().splitlines()
                self.assertEqual(len(lines), 1, f"standard error: {lines}")
                self.assertTrue(lines[0].strip(), "an empty line on standard error")
                self.assertEqual(self.left_running(env.get("DISPLAY")), [])

    def test_help_names_the_options(self):
        kelto = self.box.run(["--help"])
        self.assertEqual(kelto.wait(0), 0, kelto.stderr())
        for option in ("--root", "--window-id", "--sound", "--no-sound", "--help"):
            self.assertIn(option, kelto.printed())

    @contextlib.contextmanager
    def drawing_in(self, args):
        """The program started with args and its window, once it draws there
        (the window is not all black); ended on leaving the block."""
        earlier = set(self.box.windows_named(TITLE))
        with self.running(args) as kelto:
            yield kelto, self.window_drawn(kelto, args, earlier)

    def window_drawn(self, kelto, args, earlier):
        if args:
            window = args[-1]
        else:
            window = self.box.wait_for(
                lambda: sorted(set(self.box.windows_named(TITLE)) - earlier), 30)[0]
        self.box.wait_for(lambda: not kelto.running() or self.drawing(window), 30)
        self.assertTrue(kelto.running(), kelto.stderr())
        return window

    def drawing(self, window):
        geometry = self.box.window_geometry(window)
        return geometry and self.box.screenshot(window=window).data.strip(b"\0")

    def left_running(self, display=None):
        return processes_of(self.box.program, display or self.box.display)

    def assert_ends_cleanly(self, kelto):
        self.assertEqual(kelto.wait(20), 0, kelto.stderr())
        self.assertEqual(self.left_running(), [])

    def test_signals_and_the_given_window_destroyed_end_it_with_0(self):
        endings = [
            ("SIGTERM", lambda kelto, host: kelto.signal(signal.SIGTERM)),
            ("SIGINT", lambda kelto, host: kelto.signal(signal.SIGINT)),
            ("its window destroyed", lambda kelto, host: host.destroy()),
        ]
        for name, end in endings:
            host = self.window(320, 240)
            with self.subTest(name), self.drawing_in(["--window-id", host.id]) as (kelto, _):
                end(kelto, host)
                self.assert_ends_cleanly(kelto)

    def test_its_own_window_ends_by_key_close_destroy_and_signal(self):
        box = self.box
        endings = [
            ("Escape", lambda kelto, window: box.key("Escape", window)),
            ("q", lambda kelto, window: box.key("q", window)),
            ("a window manager's close", lambda kelto, window: send_wm_delete(box.display, window)),
            ("its window destroyed", lambda kelto, window: box.x("xdotool", "windowclose",
                                                                 str(int(window, 0)))),
            ("SIGTERM", lambda kelto, window: kelto.signal(signal.SIGTERM)),
            ("SIGINT", lambda kelto, window: kelto.signal(signal.SIGINT)),
        ]
        for name, end in endings:
            with self.subTest(name), self.drawing_in([]) as (kelto, window):
                end(kelto, window)
                self.assert_ends_cleanly(kelto)

    def test_other_keys_leave_its_own_window_running(self):
        with self.drawing_in([]) as (kelto, window):
            for key in ("space", "a", "Return"):
                self.box.key(key, window)
            self.assertIsNone(kelto.wait(1), kelto.stderr())
            kelto.signal(signal.SIGTERM)
            self.assert_ends_cleanly(kelto)

    def test_its_connection_killed_ends_it_without_a_crash(self):
        with self.drawing_in([]) as (kelto, window):
            self.box.x("xdotool", "windowkill", str(int(window, 0)))
            self.assertIn(kelto.wait(20), (0, 1), kelto.stderr())
            self.assertEqual(self.left_running(), [])


if __name__ == "__main__":
    native_saver.main()
