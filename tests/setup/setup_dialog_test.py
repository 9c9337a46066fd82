"""The setup program under Wine, driven with real clicks and keys: start state,
language switch, the three small dialogs, the ways to end it."""

import json
import os
import time

import winetest
from program_resources import RT_DIALOG, copy_renaming
from resource_ids import SETUP
from setup_session import SETUP_CAPTION, SetupTestCase

BUTTONS = [SETUP.IDC_EXIT, SETUP.IDC_INSTALL, SETUP.IDC_DISCLAIMER, SETUP.IDC_INFO]
GERMAN_BUTTONS = ["Beenden", "Installieren", "Haftungsausschluß", "Information"]
ENGLISH_BUTTONS = ["Exit", "Install", "Disclaimer", "Information"]


def texts_besides_buttons(dialog):
    """The texts of every control but the four buttons, in window order."""
    return [c["text"] for c in dialog.children if c["id"] not in BUTTONS]


class SetupDialogTest(SetupTestCase):
    def assert_ends_with_zero(self):
        self.assertEqual(self.session.wait(20), 0)

    def open_page(self, button):
        self.session.click(self.session.setup_dialog(), button)
        return self.session.dialog_with_control(SETUP.IDC_PAGE_TEXT)

    def test_start_shows_german_buttons_and_windows_directory(self):
        self.assertEqual(self.dialog.texts(BUTTONS), GERMAN_BUTTONS)
        self.assertEqual(self.dialog.text(SETUP.IDC_PATH), "C:\\windows")
        self.assertTrue(self.dialog.title.startswith(SETUP_CAPTION))
        self.assertEqual(self.dialog.owner_class, "INSTALL")
        self.assertEqual(self.session.metrics["focus_id"], SETUP.IDC_EXIT)

    def test_owner_window_is_disabled_and_minimized(self):
        owners = [json.loads(line) for line in self.probe.ask("INSTALL")
                  if line.startswith("{") and "children" in line]
        self.assertEqual(len(owners), 1)
        self.assertEqual(owners[0]["text"], "install")
        self.assertFalse(owners[0]["enabled"])
        self.assertTrue(owners[0]["iconic"])

    def test_flags_switch_exactly_the_four_buttons(self):
        before = self.session.setup_dialog()
        cases = [(SETUP.IDC_FLAG_UK, ENGLISH_BUTTONS), (SETUP.IDC_FLAG_UK, ENGLISH_BUTTONS),
                 (SETUP.IDC_FLAG_DE, GERMAN_BUTTONS), (SETUP.IDC_FLAG_DE, GERMAN_BUTTONS),
                 (SETUP.IDC_FLAG_UK, ENGLISH_BUTTONS)]
        for flag, want in cases:
            with self.subTest(flag=flag):
                self.session.click(before, flag)
                after = self.session.wait_for_dialog(
                    lambda d: d.title == before.title and d.texts(BUTTONS) == want)
                self.assertEqual(texts_besides_buttons(after), texts_besides_buttons(before))
                self.assertEqual(after.title, before.title)

    def test_pages_open_in_the_chosen_language(self):
        cases = [
            (SETUP.IDC_FLAG_DE, SETUP.IDC_DISCLAIMER, "Zurück", "Dieses Programm ist Freeware"),
            (SETUP.IDC_FLAG_DE, SETUP.IDC_INFO, "Zurück", "Information\n-----------------\nDer "),
            (SETUP.IDC_FLAG_UK, SETUP.IDC_DISCLAIMER, "Back", "This program is freeware"),
            (SETUP.IDC_FLAG_UK, SETUP.IDC_INFO, "Back", "Information\n-----------------\nThe "),
        ]
        for flag, button, back, start in cases:
            with self.subTest(flag=flag, page=button):
                self.session.click(self.session.setup_dialog(), flag)
                page = self.open_page(button)
                self.assertEqual(page.text(SETUP.IDC_DONE), back)
                text = page.text(SETUP.IDC_PAGE_TEXT)
                self.assertTrue(text.startswith(start), text)
                self.session.click(page, SETUP.IDC_DONE)
                self.session.box.wait_for(
                    lambda: not self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT), 10)

    def test_page_layouts(self):
        for flag in (SETUP.IDC_FLAG_DE, SETUP.IDC_FLAG_UK):
            self.session.click(self.session.setup_dialog(), flag)
            page = self.open_page(SETUP.IDC_DISCLAIMER)
            lines = page.text(SETUP.IDC_PAGE_TEXT).split("\n")
            self.assertEqual(len(lines), 4)
            if flag == SETUP.IDC_FLAG_UK:
                self.assertEqual(lines[2], lines[2].upper())
            self.session.click(page, SETUP.IDC_DONE)
            self.session.box.wait_for(
                lambda: not self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT), 10)
            page = self.open_page(SETUP.IDC_INFO)
            lines = page.text(SETUP.IDC_PAGE_TEXT).split("\n")
            self.assertEqual(lines[:2], ["Information", "-" * 17])
            self.assertEqual(lines[3:5], ["", "[FAQ]"])
            self.assertEqual([line[:2] for line in lines[5:]], ["Q:", "A:", "Q:", "A:"])
            self.assertTrue(all(line[2] != " " for line in lines[5:]))
            for line in lines:
                self.assertNotIn("KELTO", line)
                self.assertNotIn("Fackelwerk", line)
            self.session.click(page, SETUP.IDC_DONE)
            self.session.box.wait_for(
                lambda: not self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT), 10)

    def test_escape_leaves_pages_open(self):
        for button in (SETUP.IDC_DISCLAIMER, SETUP.IDC_INFO):
            with self.subTest(page=button):
                page = self.open_page(button)
                self.box.key("Escape")
                time.sleep(1)
                self.assertTrue(self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT))
                self.session.click(page, SETUP.IDC_DONE)
                self.session.box.wait_for(
                    lambda: not self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT), 10)
        self.assertIsNotNone(self.session.setup_dialog())
        self.assertIsNone(self.session.wait(0.5))

    def test_failed_dialog_creation_ends_with_zero(self):
        # A copy of the program whose setup dialog is not found under its id.
        # Without the dialog nothing could tell the disabled owner window to end.
        copy = os.path.join(self.folder, "installer.exe")
        copy_renaming(winetest.paths.windows_file("setup/installer.exe"), copy, RT_DIALOG,
                      SETUP.IDD_SETUP, SETUP.IDD_SETUP + 1)
        self.assertEqual(self.box.start(copy, cwd=self.folder).wait(30), 0)

    def test_exit_button_ends_the_program(self):
        self.session.click(self.dialog, SETUP.IDC_EXIT)
        self.assert_ends_with_zero()

    def test_escape_ends_the_program(self):
        self.box.key("Escape")
        self.assert_ends_with_zero()

    def test_close_box_ends_the_program(self):
        self.session.click_close_box(self.dialog)
        self.assert_ends_with_zero()

    def test_english_exit_button_ends_the_program(self):
        self.session.click(self.dialog, SETUP.IDC_FLAG_UK)
        self.session.wait_for_dialog(lambda d: d.texts(BUTTONS) == ENGLISH_BUTTONS)
        self.session.click(self.dialog, SETUP.IDC_EXIT)
        self.assert_ends_with_zero()


if __name__ == "__main__":
    winetest.main()
