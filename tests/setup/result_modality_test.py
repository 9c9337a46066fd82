"""The setup program's result dialog is modal under Wine: while it shows, the
setup dialog beneath it is disabled and a click on its Install button installs
nothing; closing it ends the program."""

import os

import winetest
from resource_ids import SETUP
from setup_session import SetupTestCase, windows_path


def inside(rect, point):
    left, top, right, bottom = rect
    return left <= point[0] < right and top <= point[1] < bottom


class ResultDialogModalityTest(SetupTestCase):
    def test_setup_dialog_takes_no_click_while_the_result_shows(self):
        target = os.path.join(self.folder, "target")
        os.mkdir(target)
        installed = os.path.join(target, "kelto.scr")
        self.assertTrue(self.dialog.record["enabled"])
        self.session.replace_path(self.dialog, windows_path(target))
        self.session.click(self.dialog, SETUP.IDC_INSTALL)
        result = self.session.dialog_with_control(SETUP.IDC_RESULT_TEXT)
        self.assertTrue(os.path.exists(installed))

        setup = self.session.setup_dialog()
        self.assertFalse(setup.record["enabled"])
        left, top, right, bottom = setup.controls[SETUP.IDC_INSTALL]["rect"]
        self.assertFalse(inside(result.rect, ((left + right) // 2, (top + bottom) // 2)),
                         "the result dialog covers the Install button")
        # Clicks reach the program in order: had the Install button taken the
        # first, it would have written the file again before the second
        # closes the result dialog.
        os.remove(installed)
        self.session.click(setup, SETUP.IDC_INSTALL)
        self.session.click(result, SETUP.IDC_DONE)
        ended = self.session.wait(20)
        self.assertFalse(os.path.exists(installed), "the Install button took the click")
        self.assertEqual(ended, 0)


if __name__ == "__main__":
    winetest.main()
