#!/usr/bin/python3
"""Build the program's TrueType font from the pixel grids in glyphs.txt.

usage: make_font.py [GLYPHS_TXT] OUTPUT_TTF

The font is made for one size: 18 pixels per em, where each font pixel is
exactly 2x2 screen pixels, so every edge lands on the pixel grid and the
rasteriser never has to blend. That fixes the em at 9 font pixels (7 above
the baseline, 2 below) and every advance at a whole number of font pixels.
"""

import sys
from pathlib import Path

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram

FAMILY = "Main Windows Pixel"
STYLE = "Regular"
PS_NAME = "MainWindowsPixel-Regular"
VERSION = "1.000"

UNIT = 100  # font units per font pixel
ROWS = 9  # grid height in font pixels
ASCENT_ROWS = 7  # rows above the baseline
EM = ROWS * UNIT
ASCENDER = ASCENT_ROWS * UNIT
DESCENDER = -(ROWS - ASCENT_ROWS) * UNIT
X_HEIGHT = 5 * UNIT
GAP = 1  # empty columns after each glyph's grid

# A fixed date, so that a rebuild gives the same bytes.
TIMESTAMP = timestampFromString("Mon Dec  1 00:00:00 2025")


class GridError(Exception):
    pass


def read_glyphs(path):
    """Return [(name_or_codepoint, rows)] in file order.

    The key is ".notdef" or an int code point; rows is a list of strings of
    '#' and '.'.
    """
    glyphs = []
    key, rows, header_line = None, [], 0

    def finish():
        if key is None:
            return
        if len(rows) != ROWS:
            raise GridError(f"{path}:{header_line}: glyph has {len(rows)} rows, want {ROWS}")
        if len({len(r) for r in rows}) != 1:
            raise GridError(f"{path}:{header_line}: rows of unequal width")
        glyphs.append((key, rows))

    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = raw.rstrip()
        if not line or line.startswith(";"):
            continue
        if set(line) <= {"#", "."}:
            if key is None:
                raise GridError(f"{path}:{number}: grid row before any glyph header")
            rows.append(line)
            continue
        finish()
        header_line, rows = number, []
        word = line.split()[0]
        if word == ".notdef":
            key = ".notdef"
        elif word.startswith("U+"):
            key = int(word[2:], 16)
        else:
            raise GridError(f"{path}:{number}: expected 'U+XXXX' or '.notdef', got {line!r}")
    finish()

    keys = [k for k, _ in glyphs]
    if len(set(keys)) != len(keys):
        raise GridError(f"{path}: a character is drawn twice")
    if ".notdef" not in keys:
        raise GridError(f"{path}: no .notdef glyph")
    return glyphs


def rectangles(rows):
    """Cover the ink with non-overlapping rectangles, in font pixels.

    Each horizontal run of ink is one rectangle; a run that repeats exactly
    in the rows below it is merged into the same rectangle. Returns
    (x0, top_row, x1, bottom_row_exclusive) tuples.
    """
    runs_by_row = []
    for row in rows:
        runs, x = [], 0
        while x < len(row):
            if row[x] == "#":
                start = x
                while x < len(row) and row[x] == "#":
                    x += 1
                runs.append((start, x))
            else:
                x += 1
        runs_by_row.append(runs)

    rects = []
    open_rects = {}  # (x0, x1) -> top row of a rectangle still growing
    for y, runs in enumerate(runs_by_row + [[]]):
        current = set(runs)
        for span in list(open_rects):
            if span not in current:
                rects.append((span[0], open_rects.pop(span), span[1], y))
        for span in runs:
            open_rects.setdefault(span, y)
    return sorted(rects, key=lambda r: (r[1], r[0]))


def draw_glyph(rows):
    """Return (glyph, advance, left side bearing) in font units."""
    pen = TTGlyphPen(None)
    rects = rectangles(rows)
    for x0, top, x1, bottom in rects:
        left, right = x0 * UNIT, x1 * UNIT
        upper = (ASCENT_ROWS - top) * UNIT
        lower = (ASCENT_ROWS - bottom) * UNIT
        # Clockwise, as TrueType wants outer contours.
        pen.moveTo((left, lower))
        pen.lineTo((left, upper))
        pen.lineTo((right, upper))
        pen.lineTo((right, lower))
        pen.closePath()
    advance = (len(rows[0]) + GAP) * UNIT
    lsb = min((r[0] for r in rects), default=0) * UNIT
    return pen.glyph(), advance, lsb


def glyph_name(key):
    if key == ".notdef":
        return key
    return UV2AGL.get(key, f"uni{key:04X}")


def do_nothing_program():
    # For a TrueType font with no instructions at all, FreeType hands the
    # glyphs to its auto-hinter, whose heuristics (blue zones, stem snapping)
    # are free to change between FreeType versions. The outlines already sit
    # on the pixel grid at 18 ppem and need no hinting; programs that do
    # nothing make FreeType run the font's own (empty) hinting instead, which
    # never moves a point. FreeType up to 2.13 takes any 'prep' for hinting;
    # 2.14 takes a 'prep' of 7 bytes or fewer without an 'fpgm' for the
    # dropout settings an unhinted font carries, and auto-hints the font,
    # which moves the tops of the .notdef box off the grid. So the font has
    # both tables, each with this program.
    program = ttProgram.Program()
    program.fromAssembly(["PUSHB[ ]", "0", "POP[ ]"])
    return program


def build(glyphs_path, out_path):
    glyphs = read_glyphs(glyphs_path)
    order = [".notdef"] + [glyph_name(k) for k, _ in glyphs if k != ".notdef"]
    cmap = {k: glyph_name(k) for k, _ in glyphs if k != ".notdef"}

    outlines, metrics = {}, {}
    for key, rows in glyphs:
        name = glyph_name(key)
        outlines[name], advance, lsb = draw_glyph(rows)
        metrics[name] = (advance, lsb)

    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENDER, descent=DESCENDER, lineGap=0)

    advances = {adv for adv, _ in metrics.values()}
    fb.setupNameTable(
        {
            "copyright": "Copyright (c) the main_windows project authors",
            "familyName": FAMILY,
            "styleName": STYLE,
            "uniqueFontIdentifier": f"{VERSION};{PS_NAME}",
            "fullName": f"{FAMILY} {STYLE}",
            "version": f"Version {VERSION}",
            "psName": PS_NAME,
            "manufacturer": "main_windows project",
            "description": "Pixel font of the main_windows demo, drawn for 18 pixels per em.",
            "licenseDescription": "MIT License",
        },
        mac=False,
    )
    fb.setupOS2(
        version=4,
        achVendID="NONE",
        fsType=0,  # installable: the licence allows any embedding
        fsSelection=(1 << 6) | (1 << 7),  # REGULAR, USE_TYPO_METRICS
        sTypoAscender=ASCENDER,
        sTypoDescender=DESCENDER,
        sTypoLineGap=0,
        usWinAscent=ASCENDER,
        usWinDescent=-DESCENDER,
        sxHeight=X_HEIGHT,
        sCapHeight=ASCENDER,
        yStrikeoutSize=UNIT,
        yStrikeoutPosition=3 * UNIT,
        ulUnicodeRange1=1,  # Basic Latin
        ulCodePageRange1=1,  # Latin 1
        usDefaultChar=0,
        usBreakChar=32,
    )
    fb.setupPost(
        keepGlyphNames=False,
        isFixedPitch=1 if len(advances) == 1 else 0,
        underlinePosition=-UNIT,
        underlineThickness=UNIT,
    )

    font = fb.font
    for tag in ("fpgm", "prep"):
        font[tag] = newTable(tag)
        font[tag].program = do_nothing_program()
    font["maxp"].maxStackElements = 1  # the one value each program pushes

    head = font["head"]
    head.fontRevision = float(VERSION)
    head.created = TIMESTAMP
    head.modified = TIMESTAMP
    head.lowestRecPPEM = ROWS  # one screen pixel per font pixel
    # Bit 0: baseline at y=0; bit 1: left side bearing at x=0;
    # bit 3: scale by whole ppem only, which keeps the grid exact.
    head.flags = (1 << 0) | (1 << 1) | (1 << 3)
    font.recalcTimestamp = False

    Path(out_path).parent.mkdir(parents=True, exist_ok=True)
    fb.save(str(out_path))


def main(argv):
    here = Path(__file__).resolve().parent
    if len(argv) == 2:
        glyphs_path, out = here / "glyphs.txt", argv[1]
    elif len(argv) == 3:
        glyphs_path, out = argv[1], argv[2]
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        build(glyphs_path, out)
    except GridError as err:
        print(f"make_font.py: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
