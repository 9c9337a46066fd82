"""Runs the frame timing program under Wine (640x480 virtual desktop) and
prints its figures. Not a test:

    PYTHONPATH=tests/harness /usr/bin/python3 tests/saver/frame_timing.py --build-dir build
"""

import sys

import winetest
from winebox import DESKTOP_SIZE, WineBox


def main():
    winetest.parse_args(sys.argv[1:])
    with WineBox(winetest.paths.build) as box:
        box.set_virtual_desktop(DESKTOP_SIZE)
        process = box.start(winetest.paths.windows_file("tests/saver/windows/frame_timing.exe"))
        code = process.wait(60)
        print(process.output(), end="")
        if code is None:
            process.kill()
            return 1
        return code


if __name__ == "__main__":
    sys.exit(main())
