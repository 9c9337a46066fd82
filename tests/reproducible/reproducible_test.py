"""The same sources give the same programs.

    reproducible_test.py --ninja N --windows-dir W --folder DIR... [unittest args]

kelto.scr and installer.exe carry no link time, linked once more from the
Windows build's own objects they come out byte for byte the same, and they hold
none of the folders given (the source and build folders), so a clean build in
another folder gives the same bytes. The installer carries the built kelto.scr
as its payload, so anyone can check that payload by building the saver.

The link commands come from the Windows build's Ninja files; each relink writes
into a folder of its own and leaves the build untouched.
"""

import argparse
import os
import shlex
import struct
import subprocess
import sys
import tempfile
import unittest

PROGRAMS = ["saver/kelto.scr", "setup/installer.exe"]

# Fields of the PE file header and optional header that a linker fills from
# the clock (the time stamp) or from the bytes it wrote (the checksum).
TIME_STAMP = 8  # from the "PE\0\0" signature
CHECKSUM = 24 + 64

args = argparse.Namespace()


def header_offset(data):
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        raise ValueError("not a PE program")
    return offset


def field_name(data, position):
    offset = header_offset(data)
    for name, start, size in (("time stamp", TIME_STAMP, 4), ("checksum", CHECKSUM, 4)):
        if offset + start <= position < offset + start + size:
            return f" (the header's {name})"
    return ""


def relink(program, folder):
    """Runs the build's link command for program with its outputs in folder;
    returns the path of the program made there."""
    commands = subprocess.run([args.ninja, "-t", "commands", program], cwd=args.windows_dir,
                              capture_output=True, text=True, check=True).stdout.splitlines()
    words = shlex.split(commands[-1])
    # Ninja joins a link's steps with "&&": ": && <link> && :".
    steps, step = [], []
    for word in words + ["&&"]:
        if word == "&&":
            steps.append(step)
            step = []
        else:
            step.append(word)
    link = next(step for step in steps if "-o" in step)
    made = os.path.join(folder, os.path.basename(program))
    link[link.index("-o") + 1] = made
    link = [f"-Wl,--out-implib,{made}.a" if word.startswith("-Wl,--out-implib,") else word
            for word in link]
    subprocess.run(link, cwd=args.windows_dir, check=True)
    return made


def read(path):
    with open(path, "rb") as file:
        return file.read()


class ProgramsTest(unittest.TestCase):
    def test_a_second_link_gives_the_same_bytes(self):
        for program in PROGRAMS:
            with self.subTest(program=program), tempfile.TemporaryDirectory() as folder:
                built = read(os.path.join(args.windows_dir, program))
                again = read(relink(program, folder))
                self.assertEqual(len(again), len(built), "the second link's size differs")
                differing = [n for n in range(len(built)) if built[n] != again[n]]
                if differing:
                    self.fail(f"{len(differing)} bytes differ, the first at " + ", ".join(
                        f"0x{n:X}{field_name(built, n)}" for n in differing[:8]))

    def test_no_folder_of_the_build_is_written_in(self):
        for program in PROGRAMS:
            data = read(os.path.join(args.windows_dir, program))
            for folder in args.folder:
                for encoding in ("utf-8", "utf-16-le"):
                    with self.subTest(program=program, folder=folder, encoding=encoding):
                        found = data.find(folder.encode(encoding))
                        self.assertEqual(found, -1, f"{folder} written at 0x{found:X}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--ninja", required=True)
    parser.add_argument("--windows-dir", required=True)
    parser.add_argument("--folder", action="append", required=True)
    _, rest = parser.parse_known_args(namespace=args)
    unittest.main(argv=[sys.argv[0], "-v", *rest])
