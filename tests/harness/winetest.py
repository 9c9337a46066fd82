"""Glue between CTest and a Python Wine test script.

kelto_wine_test() runs a script as

    /usr/bin/python3 script.py --build-dir B --windows-dir W --asset-dir A

A script reads those folders from `winetest.paths` and ends with
`winetest.main()`, which runs its unittest test cases (the remaining command-line
arguments go to unittest, so `-k name` picks cases). Run by hand, the folders
default to the environment variables KELTO_BUILD_DIR, KELTO_WINDOWS_DIR and
KELTO_ASSET_DIR, then to <build>/windows and <build>/assets.

The Wine back end (WineBox's default) comes from KELTO_WINE_BACKEND, which CTest
sets per test; main() names it first. A script whose every case was skipped
(a "gl" box on a machine without 32-bit OpenGL) exits with SKIPPED, which CTest
reports as skipped.
"""

import argparse
import os
import re
import sys
import time
import unittest
from dataclasses import dataclass

from images import describe_differences, differences
from winebox import default_backend

SKIPPED = 77
# The source tree, for facts that tests read from the sources.
SOURCES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def _product_line():
    with open(os.path.join(SOURCES, "CMakeLists.txt"), encoding="utf-8") as file:
        version = re.search(r"^project\(kelto VERSION ([\d.]+)", file.read(), re.MULTILINE)[1]
    with open(os.path.join(SOURCES, "cmake", "kelto_product.h.in"), encoding="utf-8") as file:
        line = re.search(r'^#define KELTO_PRODUCT_LINE "(.*)"$', file.read(), re.MULTILINE)[1]
    return line.replace("@PROJECT_VERSION@", version)


# The product and its version as both programs show them: the saver's window
# title, the first line of its about text, the start of the setup caption.
# The build makes it the same way (cmake/kelto_product.h.in).
PRODUCT_LINE = _product_line()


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


def assert_same_picture(test, actual, expected, masks=(), name=None):
    """Fails test when the pictures differ outside masks (rectangles as for
    images.differences), with a message of a few lines; actual is then saved as
    <build>/failed-screenshots/<back end>/<test's name>[.<name>].png."""
    found = differences(actual, expected, masks=masks)
    if not found:
        return
    folder = os.path.join(paths.build, "failed-screenshots", default_backend())
    os.makedirs(folder, exist_ok=True)
    stem = test.id().split(".", 1)[-1] + (f".{name}" if name else "")
    path = os.path.join(folder, stem + ".png")
    actual.save(path)
    test.fail("\n" + describe_differences(found, saved_as=path))


def wait_for_picture(test, box, expected, masks=(), timeout=60, name=None):
    """Waits until the box's screen in 16-bit terms (WineBox.screenshot_565)
    agrees with expected outside masks, and returns that screenshot. After
    timeout seconds it fails test as assert_same_picture does, on the last one."""
    last = []

    def agreeing_shot():
        shot = box.screenshot_565()
        last[:] = [shot]
        same_size = (shot.width, shot.height) == (expected.width, expected.height)
        return shot if same_size and not differences(shot, expected, masks, limit=1) else None

    try:
        return box.wait_for(agreeing_shot, timeout)
    except TimeoutError:
        pass
    shot = last[0]
    if (shot.width, shot.height) != (expected.width, expected.height):
        test.fail(f"after {timeout} s the screen is {shot.width}x{shot.height}, "
                  f"not {expected.width}x{expected.height}")
    assert_same_picture(test, shot, expected, masks, name)
    test.fail(f"the screen agreed with the picture only after {timeout} s")


class _TimedResult(unittest.TextTestResult):
    """Names each case's time after its outcome: where a Wine test's time goes."""

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    {time.monotonic() - self._started:.1f} s")
        self.stream.flush()


def main():
    """Parses the folders, then runs the calling script's test cases verbosely,
    each with its time."""
    rest = parse_args(sys.argv[1:])
    print(f"Wine back end: {default_backend()}", file=sys.stderr, flush=True)
    runner = unittest.TextTestRunner(resultclass=_TimedResult, verbosity=2)
    program = unittest.main(module="__main__", argv=[sys.argv[0], *rest], testRunner=runner,
                            exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    # A class skipped in setUpClass is one entry in skipped but no test run.
    ran = result.testsRun - sum(isinstance(test, unittest.TestCase) for test, _ in result.skipped)
    sys.exit(SKIPPED if result.skipped and ran == 0 else 0)
