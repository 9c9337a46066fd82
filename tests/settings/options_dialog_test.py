"""The options dialog of the real kelto.scr under Wine, driven by real clicks
and keys, with the settings file in the prefix's Windows directory, also when
it cannot be written; and the sound switch honoured by the full-screen saver
at its next start."""

import ctypes
import os
import subprocess
import time
import unittest

import winetest
from processes import limit_file_size
from pulse import PulseSink, level_db, use_wine_pulse
from resource_ids import SAVER
from winebox import Probe, WineBox

ON, OFF, ABOUT = SAVER.IDC_SOUND_ON, SAVER.IDC_SOUND_OFF, SAVER.IDC_ABOUT_TEXT
# Windows' own IDOK and IDC_STATIC.
OK, LABEL = 1, -1


def settings_path(box):
    return os.path.join(box.windows_dir(), "kelto_scr.dat")


def put_settings(box, data):
    path = settings_path(box)
    if os.path.exists(path):
        os.remove(path)
    if data is not None:
        with open(path, "wb") as file:
            file.write(bytes(data))


def settings(box):
    path = settings_path(box)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as file:
        return file.read()


def without_permission_override():
    """A preexec_fn: the program, and every program it starts, is held to the
    files' permissions even when run as root (no CAP_DAC_OVERRIDE)."""
    pr_capbset_drop, cap_dac_override = 24, 1
    # A user has no override to drop, and no leave to drop it.
    if ctypes.CDLL(None).prctl(pr_capbset_drop, cap_dac_override, 0, 0, 0) and os.geteuid() == 0:
        raise OSError("root's override of file permissions cannot be dropped")


class Dialog:
    """What dialog_probe reports: rectangles in desktop coordinates, check
    state, focus and text of each control."""

    def __init__(self, text):
        self.controls = {}
        for line in text.splitlines():
            parts = line.split(" ", 8)
            if parts[0] == "dialog":
                self.rect = tuple(int(v) for v in parts[1:5])
            elif parts[0] == "control" and len(parts) >= 8:
                self.controls[int(parts[1])] = {
                    "rect": tuple(int(v) for v in parts[2:6]),
                    "checked": int(parts[6]), "focus": parts[7] == "1",
                    "text": parts[8].replace("\\n", "\n") if len(parts) > 8 else ""}

    def centre(self, control):
        left, top, right, bottom = self.controls[control]["rect"]
        return (left + right) // 2, (top + bottom) // 2


class OptionsDialogTest(unittest.TestCase):
    """One Wine box and one dialog probe for all; each test starts the saver's
    options dialog anew."""

    @classmethod
    def setUpClass(cls):
        cls.box = WineBox(winetest.paths.build).__enter__()
        cls.probe = Probe(cls.box,
                          winetest.paths.windows_file("tests/settings/windows/dialog_probe.exe"))
        cls.scr = winetest.paths.windows_file("saver/kelto.scr")

    @classmethod
    def tearDownClass(cls):
        cls.box.close()

    def setUp(self):
        # The prefix is shared: leave no switch behind for the next test.
        self.addCleanup(put_settings, self.box, None)
        self.saver = None
        self.addCleanup(self.end_saver)

    def end_saver(self):
        """A test that failed half way leaves its dialog open: close it for the next."""
        if self.saver is not None and self.saver.running():
            self.saver.kill()
        self.box.wait_for(lambda: self.probe.ask("show") == ["none"], 20)

    def probe_dialog(self):
        answer = self.probe.ask("show")
        return None if answer == ["none"] else Dialog("\n".join(answer))

    def open_dialog(self, data, args=("/c",), preexec_fn=None):
        put_settings(self.box, data)
        return self.start_dialog(args, preexec_fn)

    def start_dialog(self, args=("/c",), preexec_fn=None):
        self.box.move(320, 240)
        self.saver = self.box.start(self.scr, list(args), preexec_fn=preexec_fn)
        return self.box.wait_for(self.probe_dialog, 60)

    def wait_settings(self, expected):
        try:
            self.box.wait_for(lambda: settings(self.box) == expected, 10)
        except TimeoutError:
            self.fail(f"settings file {settings(self.box)!r}, expected {expected!r}")

    def close_with(self, key):
        self.box.key(key)
        self.assertEqual(self.saver.wait(30), 0)

    def test_opens_with_the_matching_button_and_escape_stores_the_switch(self):
        cases = [("no file", None, ON, b"\x01\x00\x00\x00"),
                 ("off", b"\x00\x00\x00\x00", OFF, b"\x00\x00\x00\x00"),
                 ("seven kept", b"\x07\x00\x00\x00", ON, b"\x07\x00\x00\x00"),
                 ("one byte", b"\x00", OFF, b"\x00\x00\x00\x00"),
                 ("empty", b"", ON, b"\x01\x00\x00\x00")]
        for name, data, checked, after in cases:
            with self.subTest(name):
                dialog = self.open_dialog(data)
                other = OFF if checked == ON else ON
                self.assertEqual(dialog.controls[checked]["checked"], 1)
                self.assertEqual(dialog.controls[other]["checked"], 0)
                self.assertTrue(dialog.controls[OK]["focus"])
                self.assertEqual(settings(self.box), None if data is None else data,
                                 "opening wrote the file")
                self.close_with("Escape")
                self.assertEqual(settings(self.box), after)

    def test_dialog_accepts_every_options_key(self):
        for key in ("/c", "-c", "/a", "-a", "/c:0", "-c 0"):
            with self.subTest(key):
                dialog = self.open_dialog(None, args=key.split(" "))
                self.assertIn(OK, dialog.controls)
                self.close_with("Return")

    def test_clicking_off_writes_at_once_and_escape_keeps_it(self):
        dialog = self.open_dialog(b"\x01\x00\x00\x00")
        self.box.click(*dialog.centre(OFF))
        self.wait_settings(b"\x00\x00\x00\x00")
        self.assertEqual(self.probe_dialog().controls[OFF]["checked"], 1)
        self.close_with("Escape")
        self.assertEqual(settings(self.box), b"\x00\x00\x00\x00")

    def test_clicking_on_then_ok_stores_on(self):
        dialog = self.open_dialog(b"\x00")
        self.box.click(*dialog.centre(ON))
        self.wait_settings(b"\x01\x00\x00\x00")
        self.box.click(*dialog.centre(OK))
        self.assertEqual(self.saver.wait(30), 0)
        self.assertEqual(settings(self.box), b"\x01\x00\x00\x00")

    def test_focus_onto_a_radio_button_stores_the_checked_one(self):
        self.open_dialog(b"\x07\x00\x00\x00")
        self.assertEqual(self.probe.ask(f"focus {OFF}"), ["done"])
        dialog = self.probe_dialog()
        self.assertTrue(dialog.controls[OFF]["focus"])
        self.assertEqual(dialog.controls[ON]["checked"], 1, "focus alone checks nothing")
        self.wait_settings(b"\x01\x00\x00\x00")
        self.close_with("Escape")
        self.assertEqual(settings(self.box), b"\x01\x00\x00\x00")

    def test_press_dragged_off_a_button_stores_the_checked_one(self):
        # The press gives ON the focus; released beside it, it clicks nothing
        # and OFF stays checked. The one-byte file shows that the focus
        # notification wrote at once.
        dialog = self.open_dialog(b"\x00")
        x, y = dialog.centre(ON)
        self.box.move(x, y)
        self.box.button_down()
        self.box.move(dialog.controls[ON]["rect"][0] - 10, y)
        self.box.button_up()
        self.wait_settings(b"\x00\x00\x00\x00")
        after = self.probe_dialog()
        self.assertTrue(after.controls[ON]["focus"], "the press did not reach the button")
        self.assertEqual(after.controls[OFF]["checked"], 1)
        self.box.click(*dialog.centre(OK))
        self.assertEqual(self.saver.wait(30), 0)
        self.assertEqual(settings(self.box), b"\x00\x00\x00\x00")

    def test_a_write_that_fails_keeps_the_stored_switch(self):
        # Files cannot grow at all, so every write of the saver fails. The
        # probe keeps the prefix's wineserver running without the limit,
        # which the server would otherwise take from the saver that starts it.
        self.probe.ask("show")
        off = b"\x00\x00\x00\x00"
        cases = [("escape", None, "Escape"), ("ok", None, OK),
                 ("on clicked, then escape", ON, "Escape"), ("on clicked, then ok", ON, OK)]
        for name, clicked, close in cases:
            with self.subTest(name):
                put_settings(self.box, off)
                before = sorted(os.listdir(self.box.windows_dir()))
                dialog = self.open_dialog(off, preexec_fn=limit_file_size(0))
                if clicked:
                    self.box.click(*dialog.centre(clicked))
                    self.assertEqual(self.probe_dialog().controls[clicked]["checked"], 1)
                if close == OK:
                    self.box.click(*dialog.centre(OK))
                    self.assertEqual(self.saver.wait(30), 0)
                else:
                    self.close_with(close)
                self.assertEqual(settings(self.box), off)
                self.assertEqual(sorted(os.listdir(self.box.windows_dir())), before)

    def test_a_directory_that_takes_no_new_file_gets_the_switch_written_in_place(self):
        # No file can be made in the Windows directory, but its kelto_scr.dat
        # can be written. The wineserver, which makes and opens the files,
        # runs without root's leave to override that.
        self.box.stop_wineserver()
        self.addCleanup(self.box.stop_wineserver)
        subprocess.run(["wineserver", "-p"], env=self.box.wine_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, preexec_fn=without_permission_override,
                       check=True, timeout=60)
        windows = self.box.windows_dir()
        put_settings(self.box, b"\x00\x00\x00\x00")
        before = sorted(os.listdir(windows))
        self.addCleanup(os.chmod, windows, os.stat(windows).st_mode)
        os.chmod(windows, 0o555)
        dialog = self.start_dialog()
        self.box.click(*dialog.centre(ON))
        self.wait_settings(b"\x01\x00\x00\x00")
        self.close_with("Escape")
        self.assertEqual(settings(self.box), b"\x01\x00\x00\x00")
        self.assertEqual(sorted(os.listdir(windows)), before)

    def test_screenshot_shows_every_text_inside_its_control(self):
        dialog = self.open_dialog(None)
        self.assertEqual(dialog.controls[LABEL]["text"], "Sound / Ger\u00e4usche")
        self.assertEqual(dialog.controls[ON]["text"], "ON / AN")
        self.assertEqual(dialog.controls[OFF]["text"], "OFF / AUS")
        self.assertEqual(dialog.controls[OK]["text"], "OK")
        self.assertTrue(dialog.controls[ABOUT]["text"].startswith(winetest.PRODUCT_LINE + "\n"))
        time.sleep(0.5)
        shot = self.box.screenshot()
        left, top, right, bottom = dialog.rect
        picture = shot.crop(left, top, right - left, bottom - top)
        picture.save(os.path.join(winetest.paths.build, "options_dialog.png"))
        background = picture.pixel(picture.width // 2, picture.height - 6)

        def inside(x, y, margin):
            return any(l - margin <= x + left < r + margin and t - margin <= y + top < b + margin
                       for l, t, r, b in (c["rect"] for c in dialog.controls.values()))

        # The frame is a few pixels wide; everything between it and the controls
        # is plain background, so no text reaches outside its control.
        frame = 4
        stray = [(x, y) for y in range(frame, picture.height - frame)
                 for x in range(frame, picture.width - frame)
                 if not inside(x, y, 1) and picture.pixel(x, y) != background]
        self.assertEqual(stray[:10], [])
        for control in (OK, LABEL, ON, OFF, ABOUT):
            with self.subTest(control=control):
                l, t, r, b = dialog.controls[control]["rect"]
                dark = [(x, y) for y in range(t + 2, b - 2) for x in range(l + 2, r - 2)
                        if sum(shot.pixel(x, y)) < 200]
                self.assertTrue(dark, "no text drawn")
        self.close_with("Escape")


class SwitchHonouredBySaver(unittest.TestCase):
    def test_saver_is_silent_with_byte_0_off_and_plays_with_on(self):
        scr = winetest.paths.windows_file("saver/kelto.scr")
        with WineBox(winetest.paths.build) as box, PulseSink() as pulse:
            use_wine_pulse(box)
            self.addCleanup(put_settings, box, None)
            for data, plays in ((b"\x00\x00\x00\x00", False), (b"\x01\x00\x00\x00", True)):
                with self.subTest(plays=plays):
                    put_settings(box, data)
                    saver = box.start(scr, ["/s"], env=pulse.client_env())
                    box.wait_for(lambda: len(box.screenshot().colours()) > 50, 30)
                    samples = pulse.record(4, rate=4000)
                    box.key("space")
                    self.assertEqual(saver.wait(30), 0)
                    level = level_db(samples)
                    if plays:
                        self.assertGreater(level, -30)
                    else:
                        self.assertLess(level, -80)
                    self.assertEqual(settings(box), data, "the saver wrote the file")


if __name__ == "__main__":
    winetest.main()
