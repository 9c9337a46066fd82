"""The options dialog of the real kelto.scr under Wine with an owner window of
another process (/c:<number>, as the display settings start it): the owner is
disabled while the dialog runs and enabled again once it has closed."""

import os
import unittest

import winetest
from winebox import Probe, WineBox

OK = 1  # Windows' own IDOK


class OptionsOwnerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.box = WineBox(winetest.paths.build).__enter__()
        cls.owner = Probe(cls.box,
                          winetest.paths.windows_file("tests/settings/windows/owner_probe.exe"))
        cls.dialog = Probe(cls.box,
                           winetest.paths.windows_file("tests/settings/windows/dialog_probe.exe"))

    @classmethod
    def tearDownClass(cls):
        cls.box.close()

    def setUp(self):
        # The prefix is shared: leave its settings file as it was.
        path = os.path.join(self.box.windows_dir(), "kelto_scr.dat")
        kept = None
        if os.path.exists(path):
            with open(path, "rb") as file:
                kept = file.read()
        self.addCleanup(self.restore, path, kept)

    @staticmethod
    def restore(path, kept):
        if kept is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "wb") as file:
                file.write(kept)

    def ok_button(self):
        """The centre of the shown dialog's OK button, once it shows."""
        def shown():
            for line in self.dialog.ask("show"):
                parts = line.split(" ")
                if parts[:2] == ["control", str(OK)]:
                    left, top, right, bottom = (int(v) for v in parts[2:6])
                    return (left + right) // 2, (top + bottom) // 2
            return None
        return self.box.wait_for(shown, 60)

    def test_owner_is_disabled_while_the_dialog_runs(self):
        number = self.owner.ask("number")[0]
        self.assertEqual(self.owner.ask("enabled"), ["1"])
        saver = self.box.start(winetest.paths.windows_file("saver/kelto.scr"), [f"/c:{number}"])
        self.addCleanup(saver.kill)
        button = self.ok_button()
        self.assertEqual(self.owner.ask("enabled"), ["0"])
        self.box.click(*button)
        self.assertEqual(saver.wait(30), 0)
        self.assertEqual(self.owner.ask("enabled"), ["1"])


if __name__ == "__main__":
    winetest.main()
