"""The setup program under Wine, driven with real clicks and keys: start state,
language switch, the three small dialogs, the ways to end it."""

import json
import os
import time

import winetest
from program_resources import RT_DIALOG, copy_renaming
from setup_session import SETUP_CAPTION, SetupTestCase

BUTTONS = [1000, 1001, 1002, 1003]
GERMAN_BUTTONS = ["Beenden", "Installieren", "Haftungsausschluß", "Information"]
ENGLISH_BUTTONS = ["Exit", "Install", "Disclaimer", "Information"]
UK_FLAG, GERMAN_FLAG = 1012, 1011
DISCLAIMER, INFORMATION = 1002, 1003
BUTTON, PAGE_TEXT = 1015, 1017


def texts_besides_buttons(dialog):
    """The texts of every control but the four buttons, in window order."""
    return [c["text"] for c in dialog.children if c["id"] not in BUTTONS]


class SetupDialogTest(SetupTestCase):
    def assert_ends_with_zero(self):
        self.assertEqual(self.session.wait(20), 0)

    def open_page(self, button):
        self.session.click(self.session.setup_dialog(), button)
        return self.session.dialog_with_control(PAGE_TEXT)

    def test_start_shows_german_buttons_and_windows_directory(self):
        self.assertEqual(self.dialog.texts(BUTTONS), GERMAN_BUTTONS)
        self.assertEqual(self.dialog.text(1010), "C:\\windows")
        self.assertTrue(self.dialog.title.startswith(SETUP_CAPTION))
        self.assertEqual(self.dialog.owner_class, "INSTALL")
        self.assertEqual(self.session.metrics["focus_id"], 1000)

    def test_owner_window_is_disabled_and_minimized(self):
        owners = [json.loads(line) for line in self.probe.ask("INSTALL")
                  if line.startswith("{") and "children" in line]
        self.assertEqual(len(owners), 1)
        self.assertEqual(owners[0]["text"], "install")
        self.assertFalse(owners[0]["enabled"])
        self.assertTrue(owners[0]["iconic"])

    def test_flags_switch_exactly_the_four_buttons(self):
        before = self.session.setup_dialog()
        cases = [(UK_FLAG, ENGLISH_BUTTONS), (UK_FLAG, ENGLISH_BUTTONS),
                 (GERMAN_FLAG, GERMAN_BUTTONS), (GERMAN_FLAG, GERMAN_BUTTONS),
                 (UK_FLAG, ENGLISH_BUTTONS)]
        for flag, want in cases:
            with self.subTest(flag=flag):
                self.session.click(before, flag)
                after = self.session.wait_for_dialog(
                    lambda d: d.title == before.title and d.texts(BUTTONS) == want)
                self.assertEqual(texts_besides_buttons(after), texts_besides_buttons(before))
                self.assertEqual(after.title, before.title)

    def test_pages_open_in_the_chosen_language(self):
        cases = [
            (GERMAN_FLAG, DISCLAIMER, "Zurück", "Dieses Programm ist Freeware"),
            (GERMAN_FLAG, INFORMATION, "Zurück", "Information\n-----------------\nDer "),
            (UK_FLAG, DISCLAIMER, "Back", "This program is freeware"),
            (UK_FLAG, INFORMATION, "Back", "Information\n-----------------\nThe "),
        ]
        for flag, button, back, start in cases:
            with self.subTest(flag=flag, page=button):
                self.session.click(self.session.setup_dialog(), flag)
                page = self.open_page(button)
                self.assertEqual(page.text(BUTTON), back)
                self.assertTrue(page.text(PAGE_TEXT).startswith(start), page.text(PAGE_TEXT))
                self.session.click(page, BUTTON)
                self.session.box.wait_for(
                    lambda: not self.session.has_dialog_with_control(PAGE_TEXT), 10)

    def test_page_layouts(self):
        for flag in (GERMAN_FLAG, UK_FLAG):
            self.session.click(self.session.setup_dialog(), flag)
            page = self.open_page(DISCLAIMER)
            lines = page.text(PAGE_TEXT).split("\n")
            self.assertEqual(len(lines), 4)
            if flag == UK_FLAG:
                self.assertEqual(lines[2], lines[2].upper())
            self.session.click(page, BUTTON)
            self.session.box.wait_for(
                lambda: not self.session.has_dialog_with_control(PAGE_TEXT), 10)
            page = self.open_page(INFORMATION)
            lines = page.text(PAGE_TEXT).split("\n")
            self.assertEqual(lines[:2], ["Information", "-" * 17])
            self.assertEqual(lines[3:5], ["", "[FAQ]"])
            self.assertEqual([line[:2] for line in lines[5:]], ["Q:", "A:", "Q:", "A:"])
            self.assertTrue(all(line[2] != " " for line in lines[5:]))
            for line in lines:
                self.assertNotIn("KELTO", line)
                self.assertNotIn("Fackelwerk", line)
            self.session.click(page, BUTTON)
            self.session.box.wait_for(
                lambda: not self.session.has_dialog_with_control(PAGE_TEXT), 10)

    def test_escape_leaves_pages_open(self):
        for button in (DISCLAIMER, INFORMATION):
            with self.subTest(page=button):
                page = self.open_page(button)
                self.box.key("Escape")
                time.sleep(1)
                self.assertTrue(self.session.has_dialog_with_control(PAGE_TEXT))
                self.session.click(page, BUTTON)
                self.session.box.wait_for(
                    lambda: not self.session.has_dialog_with_control(PAGE_TEXT), 10)
        self.assertIsNotNone(self.session.setup_dialog())
        self.assertIsNone(self.session.wait(0.5))

    def test_failed_dialog_creation_ends_with_zero(self):
        # A copy of the program whose setup dialog is not found under its id.
        # Without the dialog nothing could tell the disabled owner window to end.
        copy = os.path.join(self.folder, "installer.exe")
        copy_renaming(winetest.paths.windows_file("setup/installer.exe"), copy, RT_DIALOG, 103,
                      104)
        self.assertEqual(self.box.start(copy, cwd=self.folder).wait(30), 0)

    def test_exit_button_ends_the_program(self):
        self.session.click(self.dialog, 1000)
        self.assert_ends_with_zero()

    def test_escape_ends_the_program(self):
        self.box.key("Escape")
        self.assert_ends_with_zero()

    def test_close_box_ends_the_program(self):
        self.session.click_close_box(self.dialog)
        self.assert_ends_with_zero()

    def test_english_exit_button_ends_the_program(self):
        self.session.click(self.dialog, UK_FLAG)
        self.session.wait_for_dialog(lambda d: d.texts(BUTTONS) == ENGLISH_BUTTONS)
        self.session.click(self.dialog, 1000)
        self.assert_ends_with_zero()


if __name__ == "__main__":
    winetest.main()
