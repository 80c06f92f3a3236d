#!/usr/bin/python3
"""Draw the program's icons: the logo's three cascading windows, for the
desktop menus, the Windows program and the web page.

usage: make_icon.py OUTPUT_ROOT

Writes, under OUTPUT_ROOT, linux/icons/main_windows-<N>.png (the icon theme's
sizes), windows/main_windows.ico and web/icons/*.png.

The windows are drawn by the logo's own code. At 96 px they are pixel for
pixel the windows in the running program; larger icons scale them by a whole
number where one fills the square well enough, and otherwise round every edge
to the nearest pixel, so that no edge is ever blended. Smaller icons are the
96 px one averaged down, but for the .ico's 16 and 24 px ones, which Explorer
and the taskbar show most: those are drawn by hand, a pixel a character, in
assets/icon-16.txt and assets/icon-24.txt, as a shrunk picture blurs there.
"""

import math
import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
from ico import write_ico  # noqa: E402
from make_logo import (  # noqa: E402
    AMBER,
    BODY,
    CONTENT,
    CORAL,
    FRAME,
    TEAL,
    WINDOW_H,
    WINDOW_W,
    window,
)

# The logo's three windows, back to front, where the logo places them.
WINDOWS = [
    (7, 11, TEAL, [30, 44, 22]),
    (21, 27, AMBER, [40, 26, 46]),
    (35, 43, CORAL, [24, 48, 36, 18]),
]
LEFT = min(x for x, _, _, _ in WINDOWS)
TOP = min(y for _, y, _, _ in WINDOWS)
RIGHT = max(x + WINDOW_W for x, _, _, _ in WINDOWS)
BOTTOM = max(y + WINDOW_H for _, y, _, _ in WINDOWS)
CENTRE = ((LEFT + RIGHT) / 2, (TOP + BOTTOM) / 2)

# The size at which the windows are drawn one to one, just larger than they are.
BASE = 96
CLEAR = (0, 0, 0, 0)
# The web page's canvas is black; icons that must be opaque take its colour.
PAGE_BLACK = (0, 0, 0, 255)

LINUX_SIZES = [16, 24, 32, 48, 64, 96, 128, 256, 512]
ICO_SIZES = [16, 24, 32, 48, 64, 128, 256]


class ScaledCanvas:
    """The logo's canvas interface, each shape scaled and centred on a square."""

    def __init__(self, size, scale, background):
        self.image = Image.new("RGBA", (size, size), background)
        self.scale = scale
        self.origin = (size / 2 - CENTRE[0] * scale, size / 2 - CENTRE[1] * scale)

    def edge(self, axis, v):
        # Rounded half up, the same on every platform.
        return math.floor(self.origin[axis] + v * self.scale + 0.5)

    def fill(self, x, y, w, h, colour):
        x0, x1 = self.edge(0, x), self.edge(0, x + w)
        y0, y1 = self.edge(1, y), self.edge(1, y + h)
        if x1 > x0 and y1 > y0:
            self.image.paste(colour, (x0, y0, x1, y1))


def crisp_scale(largest):
    """The whole-number scale below largest when it gives up little of the
    size, else largest itself."""
    whole = math.floor(largest)
    return whole if whole >= 1 and whole >= 0.85 * largest else largest


def draw_at(size, scale, background=CLEAR):
    c = ScaledCanvas(size, scale, background)
    for x, y, title, rows in WINDOWS:
        window(c, x, y, title, rows)
    return c.image


def plain_icon(size, background=CLEAR):
    """The windows with the 96 px icon's margins, at any size."""
    if size < BASE:
        return draw_at(BASE, 1, background).resize((size, size), Image.BOX)
    return draw_at(size, crisp_scale(size / BASE), background)


# The hand-drawn icons' characters: the logo's colours.
PIXELS = {
    ".": CLEAR,
    "F": FRAME,
    "B": BODY,
    "G": CONTENT,
    "T": TEAL,
    "A": AMBER,
    "C": CORAL,
}
HAND_DRAWN = {16: "icon-16.txt", 24: "icon-24.txt"}


def hand_drawn_icon(size):
    """The icon of SIZE drawn a pixel a character in assets/."""
    rows = (Path(__file__).resolve().parent / HAND_DRAWN[size]).read_text().splitlines()
    if len(rows) != size or any(len(row) != size for row in rows):
        raise ValueError(f"{HAND_DRAWN[size]} is not {size} by {size}")
    image = Image.new("RGBA", (size, size), CLEAR)
    image.putdata([PIXELS[ch] for row in rows for ch in row])
    return image


def ico_icon(size):
    return hand_drawn_icon(size) if size in HAND_DRAWN else plain_icon(size)


def safe_zone_icon(size):
    """Opaque, with every window inside the central circle of 80 % of the
    side, which is all a system masking the icon (a circle, a rounded
    square) is bound to show."""
    corners = [
        (cx, cy)
        for x, y, _, _ in WINDOWS
        for cx in (x, x + WINDOW_W)
        for cy in (y, y + WINDOW_H)
    ]
    reach = max(math.dist(corner, CENTRE) for corner in corners)
    return draw_at(size, crisp_scale(0.4 * size / reach), PAGE_BLACK)


def apple_touch_icon():
    """Opaque, 180 px, laid out as on a 120 px square: iOS rounds the corners
    by about a fifth of the side, and this keeps the windows clear of them."""
    return draw_at(180, crisp_scale(180 / 120), PAGE_BLACK)


def save_png(image, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    # No text chunks, no time stamp: the same input gives the same bytes.
    image.save(path, format="PNG", optimize=False, compress_level=9)


def main(argv):
    if len(argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    root = Path(argv[1])
    for size in LINUX_SIZES:
        save_png(plain_icon(size), root / f"linux/icons/main_windows-{size}.png")
    ico = root / "windows/main_windows.ico"
    ico.parent.mkdir(parents=True, exist_ok=True)
    write_ico(ico, [ico_icon(size) for size in ICO_SIZES])
    web = root / "web/icons"
    save_png(plain_icon(192), web / "icon-192.png")
    save_png(plain_icon(512), web / "icon-512.png")
    save_png(safe_zone_icon(512), web / "maskable-512.png")
    save_png(apple_touch_icon(), web / "apple-touch-icon.png")
    save_png(plain_icon(32), web / "favicon-32.png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
