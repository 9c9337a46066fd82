"""The prefixes' registry files as the harness writes them and Wine reads
them, and the check on the folders that every prefix shares."""

import os
import shutil
import tempfile
import time
import unittest

import prefixes
import winetest
from prefixes import (changed_shared_files, forget_prefixes, prefix_made, registry_value,
                      write_registry_value)
from winebox import WineBox

KEY = r"Software\Kelto\Harness"
# Written as Wine writes them: a backslash before every backslash and quote.
VALUES = [
    ("plain", "640x480", '"640x480"'),
    ("backslash", "C:\\windows", '"C:\\\\windows"'),
    ("quotes", 'say "on"', '"say \\"on\\""'),
    ("share ending in a backslash", "\\\\host\\share\\", '"\\\\\\\\host\\\\share\\\\"'),
    ("escaped quote's look-alike", 'a\\"b', '"a\\\\\\"b"'),
    ("empty", "", '""'),
]


def user_reg(prefix):
    with open(os.path.join(prefix, "user.reg"), encoding="latin-1") as file:
        return file.read()


class RegistryFile(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="kelto-registry-")
        self.addCleanup(shutil.rmtree, self.prefix)
        with open(os.path.join(self.prefix, "user.reg"), "w", encoding="latin-1") as file:
            file.write("WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1700000000\n"
                       '"Version"="win10"\n')

    def test_values_are_written_escaped_and_read_back(self):
        for name, value, line in VALUES:
            with self.subTest(name):
                write_registry_value(self.prefix, KEY, "Value", value)
                self.assertIn('\n"Value"=' + line + "\n", user_reg(self.prefix))
                self.assertEqual(registry_value(self.prefix, KEY, "Value"), value)
        self.assertEqual(registry_value(self.prefix, r"Software\Wine", "Version"), "win10")

    def test_names_are_escaped_too(self):
        write_registry_value(self.prefix, KEY, 'odd "name"', "x")
        self.assertIn('\n"odd \\"name\\""="x"\n', user_reg(self.prefix))
        self.assertEqual(registry_value(self.prefix, KEY, 'odd "name"'), "x")

    def test_what_it_cannot_write_is_refused_and_the_file_left_alone(self):
        before = user_reg(self.prefix)
        for value in ["two\nlines", "tab\there", "umlaut \u00e4", "delete \x7f"]:
            with self.subTest(value=value):
                with self.assertRaises(ValueError):
                    write_registry_value(self.prefix, KEY, "Value", value)
                self.assertEqual(user_reg(self.prefix), before)

    def test_escapes_it_does_not_make_are_not_read(self):
        with open(os.path.join(self.prefix, "user.reg"), "a", encoding="latin-1") as file:
            file.write(f"\n[{KEY.replace(chr(92), chr(92) * 2)}] 1700000000\n"
                       '"Hex"="\\x00e4"\n"Open"="ends in \\"\n')
        for name in ["Hex", "Open"]:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    registry_value(self.prefix, KEY, name)

    def test_a_removed_value_leaves_its_neighbours(self):
        write_registry_value(self.prefix, KEY, "Gone", "1")
        write_registry_value(self.prefix, KEY, "Kept", "2")
        write_registry_value(self.prefix, KEY, "Gone", None)
        self.assertIsNone(registry_value(self.prefix, KEY, "Gone"))
        self.assertEqual(registry_value(self.prefix, KEY, "Kept"), "2")


class SharedFolders(unittest.TestCase):
    """A stand-in build folder: a template and two slots' prefixes whose
    system32 file is one file, as _copy_prefix leaves them."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="kelto-shared-")
        self.addCleanup(shutil.rmtree, self.build)
        folder = prefixes.wine_folder(self.build)
        self.template = os.path.join(folder, "template")
        os.makedirs(os.path.join(self.template, "drive_c", "windows", "system32"))
        self.dll = os.path.join("drive_c", "windows", "system32", "kernel32.dll")
        self.write(self.template, self.dll, "wine's own")
        # The marker comes last, as when the template is made.
        time.sleep(0.02)
        self.write(self.template, prefixes._READY_MARKER, "")
        self.slots = [prefixes.prefix_path(self.build, "gdi", slot) for slot in (0, 1)]
        for slot in self.slots:
            os.makedirs(os.path.dirname(slot))
            shutil.copytree(self.template, slot, copy_function=os.link)
        self.made = prefix_made(self.slots[0])

    @staticmethod
    def write(prefix, relative, text):
        with open(os.path.join(prefix, relative), "w") as file:
            file.write(text)

    def test_a_file_changed_in_one_slot_shows_in_every_prefix(self):
        time.sleep(0.02)
        self.write(self.slots[0], self.dll, "changed by a test")
        for prefix in [self.template, *self.slots]:
            with self.subTest(prefix=prefix):
                self.assertEqual(changed_shared_files(prefix, self.made),
                                 [os.path.join(prefix, self.dll)])

    def test_a_file_added_shows_in_its_own_prefix(self):
        time.sleep(0.02)
        added = os.path.join("drive_c", "windows", "system32", "added.dll")
        self.write(self.slots[0], added, "")
        self.assertEqual(changed_shared_files(self.slots[0], self.made),
                         [os.path.join(self.slots[0], added)])
        self.assertEqual(changed_shared_files(self.slots[1], self.made), [])

    def test_own_files_and_further_copies_are_no_change(self):
        time.sleep(0.02)
        self.write(self.slots[0], os.path.join("drive_c", "windows", "kelto.scr"), "installed")
        shutil.copytree(self.template, prefixes.prefix_path(self.build, "gl", 0),
                        copy_function=os.link)
        self.assertEqual(changed_shared_files(self.slots[0], self.made), [])

    def test_forgetting_removes_every_ready_marker(self):
        forget_prefixes(self.build)
        for prefix in [self.template, *self.slots]:
            self.assertFalse(os.path.exists(os.path.join(prefix, prefixes._READY_MARKER)))


class RegistryUnderWine(unittest.TestCase):
    def test_wine_reads_the_escaped_values_and_writes_them_back_alike(self):
        names = [f"Value{i}" for i in range(len(VALUES))]
        with WineBox(winetest.paths.build) as box:
            for name, (_, value, _) in zip(names, VALUES):
                box.set_registry(KEY, name, value)
                self.addCleanup(box.set_registry, KEY, name, None)
            query = box.start("reg", ["query", "HKCU\\" + KEY])
            self.assertEqual(query.wait(60), 0, query.output())
            # "    <name>    REG_SZ    <value>"
            shown = {}
            for line in query.output().splitlines():
                name, _, value = line.lstrip().partition("    REG_SZ    ")
                shown[name] = value
            # Ended, the server writes the registry back in its own way.
            box.stop_wineserver()
            for name, (case, value, _) in zip(names, VALUES):
                with self.subTest(case):
                    self.assertEqual(shown.get(name), value, query.output())
                    self.assertEqual(registry_value(box.prefix, KEY, name), value)


if __name__ == "__main__":
    winetest.main()
