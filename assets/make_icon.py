#!/usr/bin/python3
"""Draw the program's icon for desktop menus: the logo's three cascading
windows, as the program shows them, on a transparent square.

usage: make_icon.py OUTPUT_PNG

The windows are drawn by the logo's own code at the size the program shows
the logo, so the icon is pixel for pixel the windows in the running program.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_logo import AMBER, CORAL, TEAL, Canvas, window  # noqa: E402

# A standard icon-theme size, just larger than the three windows (88x76).
SIZE = 96


def draw():
    c = Canvas((SIZE, SIZE))
    # The logo's placement, moved so that the windows sit in the middle.
    dx, dy = -3, -1
    window(c, 7 + dx, 11 + dy, TEAL, [30, 44, 22])
    window(c, 21 + dx, 27 + dy, AMBER, [40, 26, 46])
    window(c, 35 + dx, 43 + dy, CORAL, [24, 48, 36, 18])
    return c.image


def main(argv):
    if len(argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    # No text chunks, no time stamp: the same input gives the same bytes.
    draw().save(out, format="PNG", optimize=False, compress_level=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
