#!/usr/bin/python3
"""Draw the program's logo: three cascading windows and the words
"main windows" in the project's pixel font.

usage: make_logo.py OUTPUT_PNG

The program shows the logo at exactly half size, so the picture is drawn
on a half-size canvas and then doubled with nearest-neighbour scaling:
every shape starts and ends on an even pixel and the half-size image is
the canvas itself, with no blended edges.
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_font import ASCENT_ROWS, read_glyphs  # noqa: E402

SIZE = (398, 198)
HALF = (SIZE[0] // 2, SIZE[1] // 2)

FRAME = (238, 240, 242, 255)
BODY = (29, 36, 48, 255)
CONTENT = (120, 132, 150, 255)
TEAL = (23, 179, 163, 255)
AMBER = (255, 176, 32, 255)
CORAL = (255, 90, 95, 255)
WHITE = (244, 244, 244, 255)

WINDOW_W, WINDOW_H = 60, 44
TITLE_H = 7


class Canvas:
    def __init__(self, size):
        self.image = Image.new("RGBA", size, (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def fill(self, x, y, w, h, colour):
        # Pillow's rectangle includes its far corner; take width and height.
        self.draw.rectangle([x, y, x + w - 1, y + h - 1], fill=colour)


def window(c, x, y, title_colour, content_rows):
    """A window: light frame, coloured title bar with three buttons, dark body."""
    c.fill(x, y, WINDOW_W, WINDOW_H, FRAME)
    c.fill(x + 1, y + 1, WINDOW_W - 2, TITLE_H - 1, title_colour)
    for i in range(3):
        c.fill(x + WINDOW_W - 6 - 4 * i, y + 3, 2, 2, FRAME)
    c.fill(x + 1, y + TITLE_H + 1, WINDOW_W - 2, WINDOW_H - TITLE_H - 2, BODY)
    for i, length in enumerate(content_rows):
        c.fill(x + 5, y + TITLE_H + 5 + 5 * i, length, 2, CONTENT)


def text(c, glyphs, x, y, string, colour, scale):
    """Draw string with its cap top at y, each font pixel scale x scale."""
    for ch in string:
        rows = glyphs[ord(ch)]
        for r, row in enumerate(rows):
            for col, cell in enumerate(row):
                if cell == "#":
                    c.fill(x + col * scale, y + r * scale, scale, scale, colour)
        x += (len(rows[0]) + 1) * scale


def draw(glyphs):
    c = Canvas(HALF)
    # Back to front, each window partly covering the one behind it.
    window(c, 7, 11, TEAL, [30, 44, 22])
    window(c, 21, 27, AMBER, [40, 26, 46])
    window(c, 35, 43, CORAL, [24, 48, 36, 18])

    scale = 2
    line = ASCENT_ROWS * scale
    left = 109
    top = (HALF[1] - (2 * line + 8)) // 2
    text(c, glyphs, left, top, "main", WHITE, scale)
    text(c, glyphs, left, top + line + 8, "windows", AMBER, scale)
    return c.image.resize(SIZE, Image.NEAREST)


def main(argv):
    if len(argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    glyphs = dict(read_glyphs(Path(__file__).resolve().parent / "glyphs.txt"))
    image = draw(glyphs)
    out = Path(argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    # No text chunks, no time stamp: the same input gives the same bytes.
    image.save(out, format="PNG", optimize=False, compress_level=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
