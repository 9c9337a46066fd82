"""Glue between CTest and a Python Wine test script.

kelto_wine_test() runs a script as

    /usr/bin/python3 script.py --build-dir B --windows-dir W --asset-dir A

A script reads those folders from `winetest.paths` and ends with
`winetest.main()`, which runs its unittest test cases (the remaining command-line
arguments go to unittest, so `-k name` picks cases). Run by hand, the folders
default to the environment variables KELTO_BUILD_DIR, KELTO_WINDOWS_DIR and
KELTO_ASSET_DIR, then to <build>/windows and <build>/assets.
"""

import argparse
import os
import sys
import unittest
from dataclasses import dataclass


@dataclass
class Paths:
    build: str = ""
    windows: str = ""
    assets: str = ""

    def windows_file(self, relative):
        """The path of a file of the Windows sub-build, e.g. "saver/kelto.scr"."""
        return os.path.join(self.windows, relative)

    def asset(self, name):
        return os.path.join(self.assets, name)


paths = Paths()


def parse_args(argv):
    """Takes the folder options out of argv into `paths`; returns the rest."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build-dir", default=os.environ.get("KELTO_BUILD_DIR"))
    parser.add_argument("--windows-dir", default=os.environ.get("KELTO_WINDOWS_DIR"))
    parser.add_argument("--asset-dir", default=os.environ.get("KELTO_ASSET_DIR"))
    known, rest = parser.parse_known_args(argv)
    if not known.build_dir:
        parser.error("--build-dir (or KELTO_BUILD_DIR) is required")
    paths.build = os.path.abspath(known.build_dir)
    paths.windows = os.path.abspath(known.windows_dir or os.path.join(paths.build, "windows"))
    paths.assets = os.path.abspath(known.asset_dir or os.path.join(paths.build, "assets"))
    return rest


def main():
    """Parses the folders, then runs the calling script's test cases verbosely."""
    rest = parse_args(sys.argv[1:])
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])
