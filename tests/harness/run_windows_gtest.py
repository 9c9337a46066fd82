"""Runs a cross-built GoogleTest program under Wine as one CTest test.

    run_windows_gtest.py --build-dir B [--windows-dir W] [--asset-dir A] EXE [gtest args...]

EXE is relative to the Windows build folder. The program's output is printed;
the exit code is the program's (a program that does not end within the
KELTO_GTEST_TIMEOUT seconds, 240 by default, fails the test).
"""

import os
import sys

import winetest
from winebox import WineBox, WineError


def run():
    rest = winetest.parse_args(sys.argv[1:])
    if not rest:
        sys.exit("usage: run_windows_gtest.py --build-dir B EXE [gtest arguments...]")
    exe = winetest.paths.windows_file(rest[0])
    if not os.path.isfile(exe):
        sys.exit(f"{exe} does not exist: build the Windows sub-build first")
    timeout = float(os.environ.get("KELTO_GTEST_TIMEOUT", "240"))
    with WineBox(winetest.paths.build) as box:
        process = box.start(exe, ["--gtest_color=no", *rest[1:]], cwd=os.path.dirname(exe))
        code = process.wait(timeout)
        print(process.output(), end="", flush=True)
        if code is None:
            process.kill()
            raise WineError(f"{rest[0]} still ran after {timeout:.0f} s")
    return code


if __name__ == "__main__":
    sys.exit(run())
