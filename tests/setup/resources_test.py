"""The setup program's resources as the built installer.exe carries them: every
one in German (Germany), the owner window's strings, the accelerator table,
the pictures, the icon and the manifest. windres reads the program back into a
resource script; the test reads that script."""
import argparse
import re
import subprocess
import sys
import unittest

WINDRES = "i686-w64-mingw32-windres"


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


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    SetupResources.script = dump_resources(args.program)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
