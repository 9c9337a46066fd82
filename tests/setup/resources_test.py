"""The resources as the built programs carry them. The setup program's: every
one in German (Germany), the owner window's strings, the accelerator table,
the pictures, the icon and the manifest (windres reads the program back into a
resource script; the test reads that script). The dialog templates of both
programs, field by field against the tables they were designed from."""
import argparse
import re
import subprocess
import sys
import unittest

from program_resources import dialog_template
from winetest import PRODUCT_LINE

WINDRES = "i686-w64-mingw32-windres"

WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU = 0x00C00000, 0x00800000, 0x00080000
WS_GROUP, WS_TABSTOP, WS_MINIMIZEBOX = 0x00020000, 0x00010000, 0x00020000
DS_ABSALIGN, DS_SETFONT, DS_MODALFRAME = 0x01, 0x40, 0x80
DS_SETFOREGROUND, DS_CENTER, DS_CENTERMOUSE = 0x200, 0x800, 0x1000
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_GROUPBOX, BS_AUTORADIOBUTTON = 0, 1, 7, 9
BS_CENTER, BS_VCENTER, BS_NOTIFY, BS_FLAT = 0x300, 0xC00, 0x4000, 0x8000
SS_LEFT, SS_CENTER, SS_LEFTNOWORDWRAP, SS_BITMAP = 0, 1, 0xC, 0xE
SS_NOTIFY, SS_SUNKEN = 0x100, 0x1000
ES_AUTOHSCROLL = 0x80
CONTROL = WS_CHILD | WS_VISIBLE


class Wording:
    """A text whose wording is ours: any text that goes on after `start`."""

    def __init__(self, start=""):
        self.start = start

    def __eq__(self, other):
        return isinstance(other, str) and other.startswith(self.start) and other != self.start

    def __repr__(self):
        return f"<text starting {self.start!r}>"


def control(control_id, kind, x, y, width, height, text, style):
    return {"id": control_id, "class": kind, "position": (x, y), "size": (width, height),
            "text": text, "style": CONTROL | style, "extended_style": 0}


def page(width, height, button_x, button_y, text_id, text_x, text_y, text_width, text_height,
         text_style):
    """The common form of the result, disclaimer and information dialogs."""
    return {
        "style": WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_ABSALIGN | DS_SETFONT,
        "size": (width, height), "title": "", "font": ("MS Sans Serif", 8),
        "controls": [
            control(1015, "button", button_x, button_y, 50, 14, "",
                    BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(text_id, "static", text_x, text_y, text_width, text_height, "",
                    text_style | SS_NOTIFY),
        ]}


# (program, dialog id): the designed template. Pictures name their bitmap.
# The ids are written out here on purpose, not read from the resource.h files
# as the other tests do: this table is what checks those ids.
DIALOGS = {
    ("setup", 103): {
        "style": WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
        | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND | DS_SETFONT,
        "size": (194, 109), "title": Wording(PRODUCT_LINE + " Setup - "),
        "font": ("System", 8),
        # The four buttons get their texts from the program when it opens.
        "controls": [
            control(1000, "button", 7, 62, 70, 11, "",
                    BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP),
            # The one default button: Enter in the path field installs.
            control(1001, "button", 136, 8, 51, 11, "",
                    BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
            control(1010, "edit", 6, 7, 112, 12, "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
            control(1012, "static", 96, 58, 16, 11, 131, SS_BITMAP | SS_NOTIFY | WS_BORDER),
            control(1011, "static", 96, 37, 16, 11, 132, SS_BITMAP | SS_NOTIFY | WS_BORDER),
            control(1013, "button", 5, 85, 110, 17, "", BS_GROUPBOX | BS_FLAT | BS_CENTER),
            control(-1, "static", 21, 91, 77, 8, Wording(), SS_LEFTNOWORDWRAP | WS_GROUP),
            control(1002, "button", 7, 27, 70, 11, "", BS_PUSHBUTTON | WS_TABSTOP),
            control(1003, "button", 7, 44, 70, 11, "", BS_PUSHBUTTON | WS_TABSTOP),
            control(-1, "static", 140, 33, 51, 72, 149, SS_BITMAP | SS_SUNKEN),
        ]},
    ("setup", 134): page(133, 58, 41, 39, 1016, 19, 17, 94, 11, SS_CENTER),
    ("setup", 139): page(154, 137, 97, 116, 1017, 10, 7, 134, 96, SS_LEFT),
    ("setup", 140): page(201, 167, 143, 150, 1017, 2, 10, 194, 139, SS_LEFT),
    ("saver", 105): {
        "style": WS_POPUP | DS_MODALFRAME | DS_SETFONT | DS_CENTERMOUSE,
        "position": (0, 0), "size": (176, 210), "title": "", "font": ("MS Sans Serif", 8),
        "controls": [
            control(1, "button", 60, 194, 50, 14, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON),
            control(1001, "static", 7, 7, 162, 110, "",
                    WS_BORDER | SS_SUNKEN | SS_NOTIFY | SS_CENTER),
            control(-1, "static", 19, 146, 76, 11, "Sound / Ger\u00e4usche",
                    WS_BORDER | WS_GROUP | SS_CENTER),
            control(1002, "button", 109, 127, 49, 22, "ON / AN", BS_NOTIFY | BS_AUTORADIOBUTTON),
            control(1003, "button", 109, 156, 52, 17, "OFF / AUS",
                    BS_NOTIFY | BS_AUTORADIOBUTTON),
        ]},
}


def dump_resources(program):
    return subprocess.run([WINDRES, "-i", program, "-O", "rc"], check=True,
                          stdout=subprocess.PIPE).stdout.decode("latin-1")


class SetupResources(unittest.TestCase):
    script = ""

    def test_every_resource_is_german_germany(self):
        # The script names the language once for each change of language.
        self.assertEqual(re.findall(r"^LANGUAGE (\d+), (\d+)", self.script, re.M), [("7", "1")])

    def test_resources_present(self):
        headers = re.findall(r"^(\d+) (\S+)", self.script, re.M)
        for resource in [("150", '"DAT"'), ("103", "DIALOG"), ("134", "DIALOG"),
                         ("139", "DIALOG"), ("140", "DIALOG"), ("109", "ACCELERATORS"),
                         ("131", "2"), ("132", "2"), ("149", "2"), ("130", "14"),
                         ("1", "24")]:
            with self.subTest(resource=resource):
                self.assertIn(resource, headers)

    def test_owner_window_strings(self):
        table = re.search(r"^STRINGTABLE\s+BEGIN(.*?)^END", self.script, re.M | re.S).group(1)
        self.assertEqual(re.findall(r'(\d+), "([^"]*)"', table),
                         [("103", "install"), ("109", "INSTALL")])

    def test_accelerators_alt_question_mark_and_slash_give_104(self):
        table = re.search(r"^109 ACCELERATORS\s+BEGIN(.*?)^END", self.script,
                          re.M | re.S).group(1)
        entries = [line.strip() for line in table.strip().splitlines()]
        self.assertEqual(entries, ['"?", 104, ALT', '"/", 104, ALT'])

    def test_four_icon_images(self):
        self.assertEqual(len(re.findall(r"^\d+ 3 /\* RT_ICON \*/", self.script, re.M)), 4)


class DialogTemplates(unittest.TestCase):
    programs = {}

    def assert_field(self, got, want):
        # Styles read better in hexadecimal.
        self.assertEqual(got, want, f"{got:#x} != {want:#x}" if isinstance(want, int) else None)

    def test_every_template_is_as_designed(self):
        for (program, dialog_id), want in DIALOGS.items():
            got = dialog_template(self.programs[program], dialog_id)
            for field, value in {"extended_style": 0, "menu": "", "class": "", **want}.items():
                if field != "controls":
                    with self.subTest(dialog=dialog_id, field=field):
                        self.assert_field(got[field], value)
            with self.subTest(dialog=dialog_id, field="control ids in order"):
                self.assertEqual([c["id"] for c in got["controls"]],
                                 [c["id"] for c in want["controls"]])
            for index, (got_control, want_control) in enumerate(
                    zip(got["controls"], want["controls"])):
                for field, value in want_control.items():
                    with self.subTest(dialog=dialog_id, control=index, field=field):
                        self.assert_field(got_control[field], value)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--saver", required=True)
    args, rest = parser.parse_known_args()
    SetupResources.script = dump_resources(args.program)
    DialogTemplates.programs = {"setup": args.program, "saver": args.saver}
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
