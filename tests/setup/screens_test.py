"""Screenshots of the four dialogs in both languages: every text drawn whole
inside its control, the flags and the mascot shown as their bitmaps. The
pictures are kept in <build>/tests/setup/screens for a look."""

import os
import time

import winetest
from images import load_bmp
from setup_session import SetupSession, SetupTestCase, windows_path

UK_FLAG, GERMAN_FLAG = 1012, 1011
BUTTON_FRAME = 3  # default push button: outline and 3D edge
# Wine without its own fonts in the prefix draws the dialogs with a taller
# fallback face whose accents may touch the 3D edge of an 11-unit button.
BUTTON_FRAME_VERTICAL = 2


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

    def shoot(self, name):
        time.sleep(0.7)
        shot = self.box.screenshot()
        shot.save(os.path.join(self.out, name + ".png"))
        return shot

    def check_texts(self, shot, dialog, name, skip=()):
        for control_id, control in dialog.controls.items():
            text = control["text"]
            if control_id in skip or not text or control["class"] not in ("Button", "Static"):
                continue
            if control["style"] & 0xF == 0xE:  # a picture
                continue
            left, top, right, bottom = control["rect"]
            button = control["class"] == "Button"
            across = BUTTON_FRAME if button else 0
            down = BUTTON_FRAME_VERTICAL if button else 0
            inner = (left + across, top + down, right - across, bottom - down)
            found, bands = ink_box(shot, *inner)
            with self.subTest(screen=name, control=control_id, text=text):
                self.assertIsNotNone(found, "no text drawn")
                # Clipped text reaches the edge of the area it is drawn in;
                # left-aligned static text starts at its left edge by design.
                if button:
                    self.assertGreater(found[0], inner[0])
                    self.assertGreater(found[1], inner[1])
                self.assertLess(found[2], inner[2] - 1)
                self.assertLess(found[3], inner[3] - 1)
                self.assertGreaterEqual(bands, len([l for l in text.split("\n") if l]))

    def check_pictures(self, shot, dialog):
        flags = [(GERMAN_FLAG, "setup_flag_de.bmp"), (UK_FLAG, "setup_flag_uk.bmp")]
        mascot = next(c for c in dialog.controls.values()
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
        for flag, name in ((GERMAN_FLAG, "setup_de"), (UK_FLAG, "setup_en")):
            self.session.click(self.dialog, flag)
            # The pointer rests away from the dialog's texts and pictures.
            self.box.move(5, 5)
            dialog = self.session.setup_dialog()
            shot = self.shoot(name)
            focus = self.session.metrics["focus_id"]
            self.check_texts(shot, dialog, name, skip=(focus,))
            self.check_pictures(shot, dialog)
            # The focus rectangle of a button runs along its edge; take the
            # focused button again once the focus is in the path field.
            self.session.click(dialog, 1010)
            self.box.move(5, 5)
            shot = self.shoot(name + "_path")
            self.check_texts(shot, self.session.setup_dialog(), name,
                             skip=[i for i in dialog.controls if i != focus])

    def test_small_dialogs_in_both_languages(self):
        for flag, language in ((GERMAN_FLAG, "de"), (UK_FLAG, "en")):
            self.session.click(self.dialog, flag)
            for button, page in ((1002, "disclaimer"), (1003, "information")):
                self.session.click(self.dialog, button)
                dialog = self.session.dialog_with_control(1017)
                self.box.move(5, 5)
                name = f"{page}_{language}"
                self.check_texts(self.shoot(name), dialog, name, skip=(1015,))
                self.session.click(dialog, 1015)
                self.box.wait_for(lambda: not self.session.has_dialog_with_control(1017), 10)
        for flag, language in ((GERMAN_FLAG, "de"), (UK_FLAG, "en")):
            self.session.click(self.dialog, flag)
            self.session.replace_path(self.dialog, windows_path(self.folder))
            self.session.click(self.dialog, 1001)
            dialog = self.session.dialog_with_control(1016)
            self.box.move(5, 5)
            name = f"result_{language}"
            self.check_texts(self.shoot(name), dialog, name, skip=(1015,))
            if language == "de":
                # Its button ends the program; the English one needs a new start.
                self.session.click(dialog, 1015)
                self.assertEqual(self.session.wait(20), 0)
                self.session = SetupSession(self.box, self.folder)
                self.dialog = self.session.setup_dialog()


if __name__ == "__main__":
    winetest.main()
