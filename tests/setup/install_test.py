"""Installing with the real setup dialog under Wine: the written kelto.scr, the
failure messages, relative paths, the result dialog, and the installed saver
running full-screen."""

import filecmp
import os
import time

import winetest
from setup_session import SetupSession, SetupTestCase, windows_path

INSTALL, RESULT_TEXT, RESULT_BUTTON, UK_FLAG = 1001, 1016, 1015, 1012
FAILURES = {
    ("de", "directory"): "Das Verzeichnis wurde nicht gefunden.",
    ("en", "directory"): "The directory was not found.",
    ("de", "write"): "Die Datei kelto.scr konnte nicht geschrieben werden.",
    ("en", "write"): "The file kelto.scr could not be written.",
}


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

    def install(self, path):
        self.session.replace_path(self.dialog, path)
        self.session.wait_for_dialog(lambda d: 1010 in d.controls and d.text(1010) == path)
        self.session.click(self.dialog, INSTALL)

    def expect_success(self):
        return self.session.dialog_with_control(RESULT_TEXT)

    def expect_failure(self, language, what):
        text = FAILURES[(language, what)]
        box = self.session.wait_for_dialog(
            lambda d: d.title == "KELTO Setup"
            and text in [c["text"] for c in d.controls.values()])
        self.assertFalse(self.session.has_dialog_with_control(RESULT_TEXT))
        self.box.key("Return")
        self.session.box.wait_for(
            lambda: not any(d.title == "KELTO Setup" for d in self.session.snapshot()), 10)
        return box

    def files_named_kelto(self):
        found = []
        for root, _, files in os.walk(self.folder):
            found += [os.path.join(root, f) for f in files if f == "kelto.scr"]
        if os.path.exists(self.installed_in_windows):
            found.append(self.installed_in_windows)
        return found

    def test_installs_the_payload_into_an_empty_directory(self):
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        self.install(windows_path(target))
        result = self.expect_success()
        self.assertEqual(result.texts([RESULT_TEXT, RESULT_BUTTON]),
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
                    self.session.click(self.dialog, UK_FLAG)
                self.install(path)
                self.expect_failure(language, "directory")
                self.assertEqual(self.session.setup_dialog().text(1010), path)
                self.assertEqual(self.files_named_kelto(), [])
        self.assertIsNone(self.session.wait(0.5))

    def test_unwritable_file_is_reported_as_failure(self):
        # kelto.scr as a link to /dev/full: it opens, and every write fails.
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        os.symlink("/dev/full", os.path.join(target, "kelto.scr"))
        for language in ("de", "en"):
            with self.subTest(language=language):
                if language == "en":
                    self.session.click(self.dialog, UK_FLAG)
                self.install(windows_path(target))
                self.expect_failure(language, "write")
                self.assertEqual(self.session.setup_dialog().text(1010), windows_path(target))
        self.assertIsNone(self.session.wait(0.5))

    def test_relative_paths_resolve_against_the_current_directory(self):
        # A failed directory change keeps the current directory; a successful one
        # moves it even when the write then fails (kelto.scr there is a link to
        # /dev/full), so the next relative path starts from there.
        one = os.path.join(self.start_dir, "one")
        two = os.path.join(one, "two")
        os.makedirs(two)
        os.symlink("/dev/full", os.path.join(one, "kelto.scr"))
        self.install("two")
        self.expect_failure("de", "directory")
        self.install("one")
        self.expect_failure("de", "write")
        self.install("two")
        self.expect_success()
        self.assertTrue(filecmp.cmp(os.path.join(two, "kelto.scr"), payload(), shallow=False))
        self.assertEqual(sorted(self.files_named_kelto()),
                         [os.path.join(one, "kelto.scr"), os.path.join(two, "kelto.scr")])
        self.assertEqual(os.readlink(os.path.join(one, "kelto.scr")), "/dev/full")

    def test_result_dialog_ignores_escape_and_its_button_ends_the_program(self):
        for language in ("de", "en"):
            with self.subTest(language=language):
                if language == "en":
                    self.session = SetupSession(self.box, self.start_dir)
                    self.dialog = self.session.setup_dialog()
                    self.session.click(self.dialog, UK_FLAG)
                target = os.path.join(self.folder, "target-" + language)
                os.mkdir(target)
                self.install(windows_path(target))
                result = self.expect_success()
                want = (["Installation erfolgreich", "Fertig"] if language == "de"
                        else ["Installation successful", "Ready"])
                self.assertEqual(result.texts([RESULT_TEXT, RESULT_BUTTON]), want)
                self.box.key("Escape")
                time.sleep(1)
                self.assertTrue(self.session.has_dialog_with_control(RESULT_TEXT))
                self.assertIsNone(self.session.wait(0.1))
                self.session.click(result, RESULT_BUTTON)
                self.assertEqual(self.session.wait(20), 0)

    def test_default_installs_into_windows_directory_and_the_saver_runs(self):
        self.session.click(self.dialog, INSTALL)
        result = self.expect_success()
        self.assertTrue(filecmp.cmp(self.installed_in_windows, payload(), shallow=False))
        self.session.click(result, RESULT_BUTTON)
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
