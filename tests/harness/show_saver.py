"""Shows kelto.scr /s in the prefix's 640x480 virtual desktop (scripts/run.sh).

With a display ($DISPLAY) it runs until the user presses a key. Without one it
runs headless in its own Xvfb for a few seconds, saves screenshots under
<build>/screenshots/, then ends the saver with a real key press.
"""

import argparse
import os
import sys
import time

from winebox import WineBox

SHOTS = 3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    build = os.path.abspath(parser.parse_args().build_dir)
    saver = os.path.join(build, "windows", "saver", "kelto.scr")
    headless = not os.environ.get("DISPLAY")
    with WineBox(build) as box:
        process = box.start(saver, ["/s"])
        if not headless:
            print("kelto.scr runs in the Wine desktop window: press a key to end it.")
            return process.wait(None)
        box.wait_for(box.desktop_geometry, 30)
        folder = os.path.join(build, "screenshots")
        os.makedirs(folder, exist_ok=True)
        for shot in range(1, SHOTS + 1):
            time.sleep(1.0)
            path = os.path.join(folder, f"saver-{shot}.png")
            box.screenshot().save(path)
            print(f"screenshot: {path}")
        box.key("space")
        code = process.wait(15)
        print(f"kelto.scr ended with exit code {code} after a key press")
        return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
