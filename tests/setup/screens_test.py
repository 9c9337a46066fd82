"""Screenshots of the four setup dialogs in both languages and of the saver's
options dialog: every text fits its control, measured in the dialog's own font
as the built program's template names it, and is drawn whole inside it; the
caption fits its bar; the flags and the mascot show as their bitmaps; one
maker is named in the setup caption, the web address line and the about text.
The pictures are kept in <build>/tests/setup/screens for a look."""

import os
import time

import winetest
from images import load_bmp
from program_resources import dialog_template
from resource_ids import SAVER, SETUP
from setup_session import SetupSession, SetupTestCase, windows_path

BUTTON_FRAME = 3  # default push button: outline and 3D edge
# Wine without its own fonts in the prefix draws the dialogs with a taller
# fallback face whose accents may touch the 3D edge of an 11-unit button.
BUTTON_FRAME_VERTICAL = 2
# A radio button's text starts right of its round mark and the gap after it.
RADIO_MARK = 16
# The ink of a text is narrower than its measured size by the blank columns
# beside the first and last glyph of its widest line (a full stop leaves three).
GLYPH_BLANK = 4
# The caption text stands off the frame on the left and off the caption
# buttons (close, maximize, minimize) on the right.
CAPTION_BUTTONS, CAPTION_INSET = 3, 4


def is_ink(rgb):
    return max(rgb) < 100


def ink_box(shot, left, top, right, bottom):
    """Bounding box (l, t, r, b) of dark pixels in the rectangle, or None; and
    the number of separate bands of ink rows (text lines)."""
    rows = [y for y in range(top, bottom)
            if any(is_ink(shot.pixel(x, y)) for x in range(left, right))]
    if not rows:
        return None, 0
    cols = [x for x in range(left, right)
            if any(is_ink(shot.pixel(x, y)) for y in rows)]
    bands = 1 + sum(1 for a, b in zip(rows, rows[1:]) if b != a + 1)
    return (min(cols), min(rows), max(cols), max(rows)), bands


def text_area(control):
    """Where the control draws its text (left, top, right, bottom), and
    whether it is a push button."""
    left, top, right, bottom = control["client"]
    kind = control["style"] & 0xF
    if control["class"] != "Button":
        return (left, top, right, bottom), False
    if kind == 9:  # BS_AUTORADIOBUTTON
        return (left + RADIO_MARK, top, right, bottom), False
    return (left + BUTTON_FRAME, top + BUTTON_FRAME_VERTICAL, right - BUTTON_FRAME,
            bottom - BUTTON_FRAME_VERTICAL), True


def mean_difference(shot, client, picture):
    """Mean per-channel difference between the client area and the picture
    scaled to it (Wine fits the window, edge included, to the bitmap and
    draws the bitmap scaled into what the edge leaves)."""
    left, top, right, bottom = client
    width, height = right - left, bottom - top
    total = 0
    for y in range(height):
        for x in range(width):
            want = picture.pixel(int((x + 0.5) * picture.width / width),
                                 int((y + 0.5) * picture.height / height))
            total += sum(abs(a - b) for a, b in zip(shot.pixel(left + x, top + y), want))
    return total / (3 * width * height)


class ScreensTest(SetupTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.out = os.path.join(winetest.paths.build, "tests", "setup", "screens")
        os.makedirs(cls.out, exist_ok=True)
        cls.installer = winetest.paths.windows_file("setup/installer.exe")
        cls.saver = winetest.paths.windows_file("saver/kelto.scr")

    def shoot(self, name):
        time.sleep(0.7)
        shot = self.box.screenshot()
        shot.save(os.path.join(self.out, name + ".png"))
        return shot

    def measured(self, dialog, program, dialog_id):
        """The dialog again, each text measured in the font of its template."""
        font = dialog_template(program, dialog_id)["font"]
        return next(d for d in self.session.snapshot((font[0], str(font[1])))
                    if d.rect == dialog.rect)

    def check_texts(self, shot, dialog, name, not_drawn=()):
        """Every text's measured size against its control, and its ink in the
        screenshot, except for the controls not_drawn (a button with the focus
        rectangle along its edge)."""
        for control in dialog.children:
            text = control["text"]
            if not text or control["class"] not in ("Button", "Static"):
                continue
            if control["style"] & 0xF == 0xE:  # a picture
                continue
            area, button = text_area(control)
            width, height = control["text_size"]
            with self.subTest(screen=name, control=control["id"], text=text):
                self.assertLessEqual(width, area[2] - area[0], "text wider than its control")
                self.assertLessEqual(height, area[3] - area[1], "text taller than its control")
                if control["id"] in not_drawn:
                    continue
                found, bands = ink_box(shot, *area)
                self.assertIsNotNone(found, "no text drawn")
                # The ink is as wide as the measured text: drawn whole, and in
                # the font it was measured in.
                ink_width = found[2] - found[0] + 1
                self.assertGreaterEqual(ink_width, width - GLYPH_BLANK, "text drawn narrower")
                self.assertLessEqual(ink_width, width, "text drawn wider")
                # Clipped text reaches the edge of the area it is drawn in. Static
                # text may touch its left edge (left-aligned) and its bottom (a
                # line as high as the control), as its measured size tells.
                if button:
                    self.assertGreater(found[0], area[0])
                    self.assertGreater(found[1], area[1])
                    self.assertLess(found[3], area[3] - 1)
                self.assertLess(found[2], area[2] - 1)
                self.assertGreaterEqual(bands, len([l for l in text.split("\n") if l]))

    def check_caption(self, dialog):
        left, _, right, _ = dialog.rect
        frame, button = (self.session.metrics[k] for k in ("frame", "caption_button"))
        room = right - left - 2 * frame - CAPTION_BUTTONS * button - CAPTION_INSET
        with self.subTest(caption=dialog.title):
            self.assertLessEqual(dialog.record["caption_size"][0], room)

    def check_pictures(self, shot, dialog):
        flags = [(SETUP.IDC_FLAG_DE, "setup_flag_de.bmp"),
                 (SETUP.IDC_FLAG_UK, "setup_flag_uk.bmp")]
        mascot = next(c for c in dialog.children
                      if c["class"] == "Static" and c["style"] & 0x1000)
        pictures = [(dialog.controls[i], name) for i, name in flags]
        pictures.append((mascot, "setup_mascot.bmp"))
        for control, name in pictures:
            want = load_bmp(winetest.paths.asset(name))
            left, top, right, bottom = control["client"]
            with self.subTest(picture=name):
                self.assertGreaterEqual(right - left, want.width - 4)
                self.assertGreaterEqual(bottom - top, want.height - 4)
                # Resampling the diagonals of the Union Flag costs about 11;
                # the other flag or no picture at all costs far above 50.
                self.assertLess(mean_difference(shot, control["client"], want), 20)

    def test_setup_dialog_in_both_languages(self):
        for flag, name in ((SETUP.IDC_FLAG_DE, "setup_de"), (SETUP.IDC_FLAG_UK, "setup_en")):
            self.session.click(self.dialog, flag)
            # The pointer rests away from the dialog's texts and pictures.
            self.box.move(5, 5)
            dialog = self.measured(self.session.setup_dialog(), self.installer, SETUP.IDD_SETUP)
            shot = self.shoot(name)
            focus = self.session.metrics["focus_id"]
            self.check_texts(shot, dialog, name, not_drawn=(focus,))
            self.check_caption(dialog)
            self.check_pictures(shot, dialog)
            # The focus rectangle of a button runs along its edge; take the
            # focused button again once the focus is in the path field.
            self.session.click(dialog, SETUP.IDC_PATH)
            self.box.move(5, 5)
            shot = self.shoot(name + "_path")
            self.check_texts(shot, self.measured(dialog, self.installer, SETUP.IDD_SETUP), name,
                             not_drawn=[c["id"] for c in dialog.children if c["id"] != focus])

    def test_small_dialogs_in_both_languages(self):
        for flag, language in ((SETUP.IDC_FLAG_DE, "de"), (SETUP.IDC_FLAG_UK, "en")):
            self.session.click(self.dialog, flag)
            for button, page, dialog_id in (
                    (SETUP.IDC_DISCLAIMER, "disclaimer", SETUP.IDD_DISCLAIMER),
                    (SETUP.IDC_INFO, "information", SETUP.IDD_INFO)):
                self.session.click(self.dialog, button)
                dialog = self.session.dialog_with_control(SETUP.IDC_PAGE_TEXT)
                self.box.move(5, 5)
                name = f"{page}_{language}"
                self.check_texts(self.shoot(name), self.measured(dialog, self.installer, dialog_id),
                                 name, not_drawn=(SETUP.IDC_DONE,))
                self.session.click(dialog, SETUP.IDC_DONE)
                self.box.wait_for(
                    lambda: not self.session.has_dialog_with_control(SETUP.IDC_PAGE_TEXT), 10)
        for flag, language in ((SETUP.IDC_FLAG_DE, "de"), (SETUP.IDC_FLAG_UK, "en")):
            self.session.click(self.dialog, flag)
            self.session.replace_path(self.dialog, windows_path(self.folder))
            self.session.click(self.dialog, SETUP.IDC_INSTALL)
            dialog = self.session.dialog_with_control(SETUP.IDC_RESULT_TEXT)
            self.box.move(5, 5)
            name = f"result_{language}"
            self.check_texts(self.shoot(name),
                             self.measured(dialog, self.installer, SETUP.IDD_RESULT), name,
                             not_drawn=(SETUP.IDC_DONE,))
            if language == "de":
                # Its button ends the program; the English one needs a new start.
                self.session.click(dialog, SETUP.IDC_DONE)
                self.assertEqual(self.session.wait(20), 0)
                self.session = SetupSession(self.box, self.probe, self.folder)
                self.dialog = self.session.setup_dialog()

    def test_options_texts_fit_and_name_the_maker_of_the_setup_caption(self):
        # The dialog opens centred on the pointer, over the setup dialog. Ended
        # by force, it leaves no settings file behind in the prefix.
        self.box.move(320, 240)
        options = self.box.start(self.saver, ["/c"])
        self.addCleanup(options.kill)
        dialog = self.session.wait_for_dialog(
            lambda d: d.title == "" and SAVER.IDC_ABOUT_TEXT in d.controls)
        self.box.move(5, 5)
        shot = self.shoot("options")
        focus = self.session.metrics["focus_id"]
        self.check_texts(shot, self.measured(dialog, self.saver, SAVER.IDD_OPTIONS), "options",
                         not_drawn=(focus,))
        # One maker: the name after the year in the setup caption, the web
        # address line, and the about text, which names both.
        maker = self.dialog.title.split(" 1999 ")[-1]
        address = next(c["text"] for c in self.dialog.children
                       if c["class"] == "Static" and c["style"] & 0xF == 0xC)
        about = dialog.controls[SAVER.IDC_ABOUT_TEXT]["text"].split("\n")
        self.assertIn(maker.lower(), address)
        self.assertEqual(about[1], "by " + maker)
        self.assertEqual(about[-1], address)


if __name__ == "__main__":
    winetest.main()
