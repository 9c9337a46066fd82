"""The resource ids of the two programs, read from their resource.h, so that
tests name dialogs and controls as the programs' own code does.

    from resource_ids import SAVER, SETUP
    session.click(dialog, SETUP.IDC_INSTALL)
"""

import os
import re
from types import SimpleNamespace

from winetest import SOURCES


def read_ids(relative):
    """The `#define NAME number` lines of a header in the sources, as attributes."""
    with open(os.path.join(SOURCES, relative), encoding="utf-8") as header:
        found = re.findall(r"^#define\s+(\w+)\s+(\d+)\s*$", header.read(), re.MULTILINE)
    if not found:
        raise ValueError(f"{relative} defines no resource ids")
    return SimpleNamespace(**{name: int(value) for name, value in found})


SETUP = read_ids("setup/resources/resource.h")
SAVER = read_ids("saver/resources/resource.h")
