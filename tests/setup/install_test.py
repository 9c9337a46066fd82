"""Installing with the real setup dialog under Wine: the written kelto.scr, a
reinstall whose write fails half way, paths too long to take, the failure
messages, relative paths, Enter in the path field, the result dialog, and the
installed saver running full-screen."""

import filecmp
import os
import time

import winetest
from processes import limit_file_size
from resource_ids import SETUP
from setup_session import SETUP_CAPTION, SetupSession, SetupTestCase, windows_path

FAILURES = {
    ("de", "directory"): "Das Verzeichnis wurde nicht gefunden.",
    ("en", "directory"): "The directory was not found.",
    ("de", "write"): "Die Datei kelto.scr konnte nicht geschrieben werden. Eine vorhandene "
                     "kelto.scr ist unverändert.",
    ("en", "write"): "The file kelto.scr could not be written. An existing kelto.scr is left "
                     "unchanged.",
    ("de", "too long"): "Der Pfad ist zu lang. Das Zielverzeichnis darf höchstens 247 Zeichen "
                        "lang sein.",
    ("en", "too long"): "The path is too long. The target directory may have at most 247 "
                        "characters.",
}
# The longest target directory the setup program takes: its files, up to
# "kelFFFF.tmp" long, must fit within the 259 characters of a Windows path.
LONGEST_PATH = 247


def make_directory(base, length, letter):
    """A directory below base, of parts named with the letter, whose Windows
    path has exactly length characters (a Linux name has at most 255)."""
    path = base
    while len(windows_path(path)) < length:
        room = length - len(windows_path(path)) - 1
        path = os.path.join(path, letter * (room if room <= 200 else min(200, room - 2)))
    os.makedirs(path)
    assert len(windows_path(path)) == length, path
    return path


def payload():
    return winetest.paths.windows_file("saver/kelto.scr")


class InstallTest(SetupTestCase):
    def start_folder(self):
        self.start_dir = os.path.join(self.folder, "start")
        os.mkdir(self.start_dir)
        self.installed_in_windows = os.path.join(self.box.windows_dir(), "kelto.scr")
        if os.path.exists(self.installed_in_windows):
            os.remove(self.installed_in_windows)
        return self.start_dir

    def install(self, path, key=None):
        """Types the path and installs with the install button, or the key."""
        self.session.replace_path(self.dialog, path)
        if key:
            self.box.key(key)
        else:
            self.session.click(self.dialog, SETUP.IDC_INSTALL)

    def outcome(self):
        """The result dialog, or the texts of the failure message, once one shows."""
        def shown():
            for dialog in self.session.snapshot():
                if dialog.title == "" and SETUP.IDC_RESULT_TEXT in dialog.controls:
                    return dialog
                if dialog.title == "KELTO Setup":
                    return [c["text"] for c in dialog.children]
            return None
        return self.box.wait_for(shown, 20)

    def expect_success(self):
        found = self.outcome()
        self.assertNotIsInstance(found, list, f"failed instead of installing: {found}")
        return found

    def expect_failure(self, language, what):
        """Waits for the failure message and closes it."""
        found = self.outcome()
        self.assertIsInstance(found, list, f"installed instead of failing: {what}")
        self.assertIn(FAILURES[(language, what)], found)
        self.box.key("Return")
        self.session.box.wait_for(
            lambda: not any(d.title == "KELTO Setup" for d in self.session.snapshot()), 10)

    def files_named_kelto(self):
        return [f for f in self.all_files() if os.path.basename(f) == "kelto.scr"]

    def all_files(self):
        """Every file below the test's folder, and kelto.scr in the Windows
        directory if it is there, in a stable order."""
        found = []
        for root, _, files in os.walk(self.folder):
            found += [os.path.join(root, f) for f in files]
        if os.path.exists(self.installed_in_windows):
            found.append(self.installed_in_windows)
        return sorted(found)

    def limit_file_size(self, size):
        """Puts a setup program whose files cannot grow beyond size bytes in
        place of the one this test started with. The first one still runs when
        the second starts, so the prefix's wineserver, which the second would
        otherwise start and pass its limit on to, is running already."""
        def setup_dialogs():
            return len([d for d in self.session.snapshot()
                        if d.title.startswith(SETUP_CAPTION)])
        limited = SetupSession(self.box, self.probe, self.start_dir,
                               preexec_fn=limit_file_size(size))
        self.box.wait_for(lambda: setup_dialogs() == 2, 20)
        self.session.process.kill()
        self.box.wait_for(lambda: setup_dialogs() == 1, 20)
        self.session = limited
        self.dialog = limited.setup_dialog()

    def test_installs_the_payload_into_an_empty_directory(self):
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        self.install(windows_path(target))
        result = self.expect_success()
        self.assertEqual(result.texts([SETUP.IDC_RESULT_TEXT, SETUP.IDC_DONE]),
                         ["Installation erfolgreich", "Fertig"])
        self.assertTrue(filecmp.cmp(os.path.join(target, "kelto.scr"), payload(), shallow=False))

    def test_longer_existing_file_ends_up_as_exactly_the_payload(self):
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        size = os.path.getsize(payload())
        with open(os.path.join(target, "kelto.scr"), "wb") as old:
            old.write(b"\xaa" * (size + 4096))
        self.install(windows_path(target))
        self.expect_success()
        self.assertTrue(filecmp.cmp(os.path.join(target, "kelto.scr"), payload(), shallow=False))

    def test_missing_directory_and_empty_path_fail_without_writing(self):
        cases = [("de", windows_path(os.path.join(self.folder, "missing"))),
                 ("de", ""),
                 ("en", windows_path(os.path.join(self.folder, "missing"))),
                 ("en", "")]
        for language, path in cases:
            with self.subTest(language=language, path=path):
                if language == "en":
                    self.session.click(self.dialog, SETUP.IDC_FLAG_UK)
                self.install(path)
                self.expect_failure(language, "directory")
                self.assertEqual(self.session.setup_dialog().text(SETUP.IDC_PATH), path)
                self.assertEqual(self.files_named_kelto(), [])
        self.assertIsNone(self.session.wait(0.5))

    def test_failed_reinstall_leaves_the_working_saver_as_it_was(self):
        # The new payload stops growing at 256 KiB, a fifth of its size: a disk
        # that fills up part way through the write.
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        installed = os.path.join(target, "kelto.scr")
        working = bytes(range(256)) * 256
        with open(installed, "wb") as old:
            old.write(working)
        self.limit_file_size(256 * 1024)
        for language in ("de", "en"):
            with self.subTest(language=language):
                if language == "en":
                    self.session.click(self.dialog, SETUP.IDC_FLAG_UK)
                self.install(windows_path(target))
                self.expect_failure(language, "write")
                with open(installed, "rb") as after:
                    self.assertEqual(after.read(), working)
                self.assertEqual(os.listdir(target), ["kelto.scr"])
                self.assertEqual(self.session.setup_dialog().text(SETUP.IDC_PATH),
                                 windows_path(target))
        self.assertIsNone(self.session.wait(0.5))

    def test_paths_beyond_the_longest_are_refused_whole(self):
        # Every directory named exists, and nothing is written into any of
        # them: a path is never cut to a shorter one.
        one_more = windows_path(make_directory(self.folder, LONGEST_PATH + 1, "m"))
        beyond = windows_path(make_directory(self.folder, 259, "b")) + "\\" + "x" * 40
        # A relative path counts by the whole path it names: "inner" in the
        # current directory "near", where the write failed (its kelto.scr is a
        # folder), names one character too many.
        near = make_directory(self.folder, LONGEST_PATH - len("\\inner") + 1, "n")
        os.mkdir(os.path.join(near, "inner"))
        os.mkdir(os.path.join(near, "kelto.scr"))
        longest = make_directory(self.folder, LONGEST_PATH, "l")
        self.assertEqual(len(beyond), 300)
        self.install(windows_path(near))
        self.expect_failure("de", "write")
        before = self.all_files()
        for language in ("de", "en"):
            if language == "en":
                self.session.click(self.dialog, SETUP.IDC_FLAG_UK)
            # No subtests: a path taken leaves the result dialog in the way.
            for path in (one_more, beyond, "inner"):
                self.install(path)
                self.expect_failure(language, "too long")
                self.assertEqual(self.session.setup_dialog().text(SETUP.IDC_PATH), path)
                self.assertEqual(self.all_files(), before, path)
        self.install(windows_path(longest))
        self.expect_success()
        self.assertTrue(filecmp.cmp(os.path.join(longest, "kelto.scr"), payload(),
                                    shallow=False))
        self.assertEqual(self.all_files(), sorted(before + [os.path.join(longest, "kelto.scr")]))

    def test_enter_in_the_path_field_installs(self):
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        self.install(windows_path(target), key="Return")
        self.expect_success()
        self.assertTrue(filecmp.cmp(os.path.join(target, "kelto.scr"), payload(), shallow=False))

    def test_relative_paths_resolve_against_the_current_directory(self):
        # A failed directory change keeps the current directory; a successful one
        # moves it even when the write then fails (kelto.scr there is a folder,
        # which the new file cannot replace), so the next relative path starts
        # from there. The new file of the failed write is gone again.
        one = os.path.join(self.start_dir, "one")
        two = os.path.join(one, "two")
        os.makedirs(two)
        os.mkdir(os.path.join(one, "kelto.scr"))
        self.install("two")
        self.expect_failure("de", "directory")
        self.install("one")
        self.expect_failure("de", "write")
        self.assertEqual(sorted(os.listdir(one)), ["kelto.scr", "two"])
        self.install("two")
        self.expect_success()
        self.assertTrue(filecmp.cmp(os.path.join(two, "kelto.scr"), payload(), shallow=False))
        self.assertEqual(self.files_named_kelto(), [os.path.join(two, "kelto.scr")])
        self.assertTrue(os.path.isdir(os.path.join(one, "kelto.scr")))

    def test_result_dialog_ignores_escape_and_its_button_ends_the_program(self):
        for language in ("de", "en"):
            with self.subTest(language=language):
                if language == "en":
                    self.session = SetupSession(self.box, self.probe, self.start_dir)
                    self.dialog = self.session.setup_dialog()
                    self.session.click(self.dialog, SETUP.IDC_FLAG_UK)
                target = os.path.join(self.folder, "target-" + language)
                os.mkdir(target)
                self.install(windows_path(target))
                result = self.expect_success()
                want = (["Installation erfolgreich", "Fertig"] if language == "de"
                        else ["Installation successful", "Ready"])
                self.assertEqual(result.texts([SETUP.IDC_RESULT_TEXT, SETUP.IDC_DONE]), want)
                self.box.key("Escape")
                time.sleep(1)
                self.assertTrue(self.session.has_dialog_with_control(SETUP.IDC_RESULT_TEXT))
                self.assertIsNone(self.session.wait(0.1))
                self.session.click(result, SETUP.IDC_DONE)
                self.assertEqual(self.session.wait(20), 0)

    def test_default_installs_into_windows_directory_and_the_saver_runs(self):
        self.session.click(self.dialog, SETUP.IDC_INSTALL)
        result = self.expect_success()
        self.assertTrue(filecmp.cmp(self.installed_in_windows, payload(), shallow=False))
        self.session.click(result, SETUP.IDC_DONE)
        self.assertEqual(self.session.wait(20), 0)
        saver = self.box.start(self.installed_in_windows, ["/s"])
        # Full screen: the desktop's pixels turn into the saver's picture.
        self.box.wait_for(lambda: len(self.box.screenshot().crop(0, 0, 640, 480).colours()) > 50,
                          30)
        time.sleep(1)
        self.assertIsNone(saver.wait(0.1))
        self.box.key("space")
        self.assertEqual(saver.wait(15), 0)
        os.remove(self.installed_in_windows)


if __name__ == "__main__":
    winetest.main()
