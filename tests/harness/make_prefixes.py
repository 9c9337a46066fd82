"""Makes every Wine prefix the tests use before the first Wine test starts
(CTest's fixture wine_prefixes): the template, then a copy for each back end
in each slot. Prefixes that are ready already are left as they are.

    make_prefixes.py --build-dir B --slots N
"""

import argparse
import sys

from prefixes import BACKENDS, ensure_prefix
from winebox import WineBox


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--slots", type=int, required=True)
    arguments = parser.parse_args()
    # The box gives wineboot its X display, and makes the template and the
    # first prefix on its way in.
    with WineBox(arguments.build_dir, backend="gdi") as box:
        for slot in range(arguments.slots):
            for backend in BACKENDS:
                print(ensure_prefix(arguments.build_dir, backend, slot, box.display), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
