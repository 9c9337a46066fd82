"""Drives the setup program under Wine: starts it, reads its dialogs through the
setup_probe helper (kept running for a whole test class), clicks their
controls and types into them with xdotool."""

import json
import os
import shutil
import tempfile
import unittest

import winetest
from resource_ids import SETUP
from winebox import Probe, WineBox

# Every control of the setup dialog that has an id of its own.
SETUP_CONTROLS = {SETUP.IDC_EXIT, SETUP.IDC_INSTALL, SETUP.IDC_DISCLAIMER, SETUP.IDC_INFO,
                  SETUP.IDC_PATH, SETUP.IDC_FLAG_DE, SETUP.IDC_FLAG_UK, SETUP.IDC_WEB_FRAME}
# The setup dialog's caption up to the maker's rights notice.
SETUP_CAPTION = winetest.PRODUCT_LINE + " Setup - "


class Dialog:
    """One top-level window as the probe saw it: its controls in a list, and
    by id those that have an id of their own (65535 stands for none)."""

    def __init__(self, record):
        self.record = record
        self.title = record["text"]
        self.rect = record["rect"]
        self.owner_class = record["owner_class"]
        self.children = record["children"]
        self.controls = {c["id"]: c for c in self.children if c["id"] != 65535}

    def text(self, control_id):
        return self.controls[control_id]["text"]

    def texts(self, control_ids):
        return [self.text(i) for i in control_ids]


def start_probe(box):
    """The setup_probe helper in the box, kept running until the box closes."""
    return Probe(box, winetest.paths.windows_file("tests/setup/windows/setup_probe.exe"))


class SetupSession:
    def __init__(self, box, probe, cwd, preexec_fn=None):
        self.box = box
        self.probe = probe
        self.cwd = cwd
        self.process = box.start(winetest.paths.windows_file("setup/installer.exe"), cwd=cwd,
                                 preexec_fn=preexec_fn)
        self.metrics = {}

    def snapshot(self, font=None):
        """The visible dialog windows, topmost first. With a font (face, point
        size) each control also tells the size of its text in that font."""
        dialogs = []
        for line in self.probe.ask("\t".join(["#32770", *(font or ())])):
            line = line.strip()
            if not line.startswith("{"):
                continue
            record = json.loads(line)
            if "children" in record:
                if record["visible"]:
                    dialogs.append(Dialog(record))
            else:
                self.metrics = record
        return dialogs

    def wait_for_dialog(self, predicate, timeout=20):
        """The first visible dialog for which predicate holds, once it appears."""
        def found():
            return next((d for d in self.snapshot() if predicate(d)), None)
        return self.box.wait_for(found, timeout)

    def setup_dialog(self, timeout=20):
        # The caption shows before the dialog has made all of its controls.
        return self.wait_for_dialog(
            lambda d: d.title.startswith(SETUP_CAPTION)
            and SETUP_CONTROLS <= d.controls.keys(), timeout)

    def dialog_with_control(self, control_id, timeout=20):
        """A caption-less dialog (result or page) holding the control."""
        return self.wait_for_dialog(lambda d: d.title == "" and control_id in d.controls, timeout)

    def has_dialog_with_control(self, control_id):
        return any(d.title == "" and control_id in d.controls for d in self.snapshot())

    def click(self, dialog, control_id):
        left, top, right, bottom = dialog.controls[control_id]["rect"]
        self.box.click((left + right) // 2, (top + bottom) // 2)

    def click_close_box(self, dialog):
        left, top, right, _ = dialog.rect
        frame, caption, button = (self.metrics[k] for k in ("frame", "caption", "caption_button"))
        self.box.click(right - frame - button // 2 - 1, top + frame + caption // 2)

    def replace_path(self, dialog, text):
        """Clicks into the path field, empties it, types the text and waits
        until the field holds it: read back, it may be typed fast."""
        self.click(dialog, SETUP.IDC_PATH)
        self.box.key("End")
        self.box.key("shift+Home")
        self.box.key("BackSpace")
        if text:
            self.box.type(text, delay=1)
        self.wait_for_dialog(
            lambda d: SETUP.IDC_PATH in d.controls and d.text(SETUP.IDC_PATH) == text)

    def wait(self, timeout=20):
        return self.process.wait(timeout)


def windows_path(linux_path):
    """The same folder as the Wine programs name it, through drive Z:."""
    return "Z:" + os.path.abspath(linux_path).replace("/", "\\")


class SetupTestCase(unittest.TestCase):
    """One Wine box for the whole class; each test gets a fresh setup program
    started in a folder of its own (`start_folder()`, by default the test's
    temporary folder) and its setup dialog."""

    @classmethod
    def setUpClass(cls):
        cls.box = WineBox(winetest.paths.build).__enter__()
        cls.probe = start_probe(cls.box)

    @classmethod
    def tearDownClass(cls):
        cls.box.__exit__(None, None, None)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelto-setup-")
        self.session = SetupSession(self.box, self.probe, self.start_folder())
        self.dialog = self.session.setup_dialog()

    def start_folder(self):
        return self.folder

    def tearDown(self):
        if self.session.process.running():
            self.session.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)
