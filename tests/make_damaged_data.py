#!/usr/bin/python3
"""Write the project's data files over again, damaged in ways the libraries take without complaint.

usage: make_damaged_data.py FONT LOGO OUTPUT_DIR CAPTION CAPTION_X WINDOW_WIDTH FONT_POINTS

Each file opens, or decodes, and then draws nothing, boxes, glyphs piled on
one spot or out of the window, or costs far more than its size; one is a
WOFF font on which FreeType loses memory as it refuses it. The program must
refuse each with one line. The fonts are made with fontTools from the
characters the program shows (CAPTION, as src/look.hpp has it, and the
read-out's) and where it shows them (the caption from CAPTION_X in a window
WINDOW_WIDTH wide, the font at FONT_POINTS), the pictures chunk by chunk.
"""

import struct
import sys
import zlib
from pathlib import Path

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

# What the read-out shows: "FPS:" and any of the digits.
READOUT = "FPS:0123456789"
# The caption, where it starts, the window's width and the font's size in
# points (pixels to the em), from the command line: set in main().
CAPTION = ""
CAPTION_X = 0
WINDOW_WIDTH = 0
FONT_POINTS = 0


def letters(text):
    """The characters of text but the space, each once, in their order."""
    return "".join(dict.fromkeys(c for c in text if c != " "))


def glyphs_of(font, text):
    cmap = font.getBestCmap()
    return sorted({cmap[ord(c)] for c in letters(text)})


def shown_glyphs(font):
    """The glyphs of every character the program shows, but for the space."""
    return glyphs_of(font, CAPTION + READOUT)


def blank(font, text):
    """The glyphs of text's characters with no outline at all."""
    for name in glyphs_of(font, text):
        font["glyf"][name] = TTGlyphPen(None).glyph()


def unmapped(font, text):
    """text's characters taken out of every cmap subtable."""
    for table in font["cmap"].tables:
        for c in letters(text):
            table.cmap.pop(ord(c), None)


def outline(*points):
    """A glyph of one closed contour through points, from the first."""
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()
    return pen.glyph()


def no_ink(font):
    """Each shown glyph one closed line: a contour with a box and no area."""
    glyph = outline((0, 0), (500, 700))
    for name in shown_glyphs(font):
        font["glyf"][name] = glyph


def shaped_to_space(font):
    """A ccmp rule that turns every shown glyph into the space."""
    addOpenTypeFeaturesFromString(
        font, "languagesystem DFLT dflt; languagesystem latn dflt;\n"
        f"feature ccmp {{ sub [{' '.join(shown_glyphs(font))}] by space; }} ccmp;\n")


def transparent_colour(font):
    """Each shown glyph drawn in colour by a single layer of alpha 0."""
    font["CPAL"] = buildCPAL([[(0.0, 0.0, 0.0, 0.0)]])
    font["COLR"] = buildCOLR({name: [(name, 0)] for name in shown_glyphs(font)})


def without_caption_letters(font):
    """A font for other letters: none of the caption's, so that it draws .notdef boxes."""
    unmapped(font, CAPTION)


def caption_letters_as_notdef(font):
    """The caption's letters mapped to glyph 0, .notdef."""
    for table in font["cmap"].tables:
        for c in letters(CAPTION):
            table.cmap[ord(c)] = ".notdef"


def without_letters_wide_boxes(font):
    """No caption letters, and a .notdef so wide that the caption's boxes leave the window, as in a colour-emoji font."""
    unmapped(font, CAPTION)
    font["glyf"][".notdef"] = outline((0, 0), (0, 700), (6000, 700), (6000, 0))
    font["hmtx"].metrics[".notdef"] = (6100, 0)


def shaped_to_notdef(font):
    """A ccmp rule that turns every shown glyph into .notdef."""
    addOpenTypeFeaturesFromString(
        font, "languagesystem DFLT dflt; languagesystem latn dflt;\n"
        f"feature ccmp {{ sub [{' '.join(shown_glyphs(font))}] by .notdef; }} ccmp;\n")


def caption_partly_blank(font):
    """Every caption letter but its first blank: the caption shows in part."""
    blank(font, letters(CAPTION)[1:])


def blank_digits(font):
    """The digits blank: the read-out shows "FPS:" and no number."""
    blank(font, "0123456789")


def without_colon_and_digits(font):
    """The read-out's colon and digits missing: drawn as boxes."""
    unmapped(font, ":0123456789")


def piling_pairs(font):
    """Each pair of shown glyphs and the space, with a kerning of minus the first one's advance."""
    names = shown_glyphs(font) + [font.getBestCmap()[ord(" ")]]
    metrics = font["hmtx"].metrics
    return {(left, right): -metrics[left][0] for left in names for right in names}


def kerned_onto_one_spot(font):
    """A GPOS kerning of minus one advance between any two shown glyphs: the line drawn as one blob."""
    pairs = piling_pairs(font)
    rules = "".join(f"pos {left} {right} {value};\n" for (left, right), value in pairs.items())
    addOpenTypeFeaturesFromString(
        font, f"languagesystem DFLT dflt; languagesystem latn dflt;\nfeature kern {{\n{rules}}} kern;\n")


def kern_table_onto_one_spot(font):
    """The same kerning in the old kern table, which every layout reads."""
    subtable = KernTable_format_0()
    subtable.version, subtable.coverage, subtable.format = 0, 1, 0
    subtable.kernTable = piling_pairs(font)
    font["kern"] = newTable("kern")
    font["kern"].version = 0
    font["kern"].kernTables = [subtable]


def wide_outlines(font):
    """Each shown glyph's outline 15000 units wide on its usual advance: ink far outside the line."""
    glyph = outline((0, 0), (0, 100), (15000, 100), (15000, 0))
    for name in shown_glyphs(font):
        font["glyf"][name] = glyph


def wide_spaces(font):
    """The space's advance widened: the caption ends a little past the window's edge, well within twice its width."""
    metrics = font["hmtx"].metrics
    cmap = font.getBestCmap()
    space = cmap[ord(" ")]
    units_per_pixel = font["head"].unitsPerEm / FONT_POINTS
    # About 16 pixels past the edge, from its own advances.
    wanted = (WINDOW_WIDTH + 16 - CAPTION_X) * units_per_pixel
    advances = sum(metrics[cmap[ord(c)]][0] for c in CAPTION)
    spaces = max(CAPTION.count(" "), 1)
    wider = max(0, int(wanted - advances) // spaces + 1)
    metrics[space] = (metrics[space][0] + wider, metrics[space][1])


def tall_lines(font):
    """An ascent of 19 ems: the caption's line, drawn at its place, runs off the window's bottom."""
    font["hhea"].ascent = 17300
    font["OS/2"].sTypoAscender = 17300
    font["OS/2"].usWinAscent = 17300


def failing_hinting(font):
    """A control value program of one instruction that does not exist: every hinted glyph fails to load."""
    font["prep"].program.fromBytecode(b"\x7b")


def widest_advances(font):
    """Every glyph as wide as an advance can be."""
    metrics = font["hmtx"].metrics
    for name, (_, lsb) in metrics.items():
        metrics[name] = (65535, lsb)


def tiny_em(font):
    """An em of 16 units, for glyphs drawn on one of 900: text 56 times too large."""
    font["head"].unitsPerEm = 16


def inflating_to_over_the_cap(font):
    """A WOFF file with a table of zeros that inflates to 20 MiB."""
    table = newTable("zero")
    table.data = bytes(20 * 1024 * 1024)
    font["zero"] = table
    font.flavor = "woff"


def write_woff_without_head(font_path, out_path):
    """The font as WOFF with its head table renamed: FreeType inflates it, then refuses it."""
    font = TTFont(font_path)
    font.flavor = "woff"
    font.save(out_path)
    out_path.write_bytes(out_path.read_bytes().replace(b"head", b"heXd", 1))


FONTS = {
    "font_without_caption_letters.ttf": without_caption_letters,
    "font_caption_letters_as_notdef.ttf": caption_letters_as_notdef,
    "font_without_letters_wide_boxes.ttf": without_letters_wide_boxes,
    "font_shaped_to_notdef.ttf": shaped_to_notdef,
    "font_caption_partly_blank.ttf": caption_partly_blank,
    "font_blank_digits.ttf": blank_digits,
    "font_without_colon_and_digits.ttf": without_colon_and_digits,
    "font_kerned_onto_one_spot.ttf": kerned_onto_one_spot,
    "font_kern_table_onto_one_spot.ttf": kern_table_onto_one_spot,
    "font_wide_outlines.ttf": wide_outlines,
    "font_wide_spaces.ttf": wide_spaces,
    "font_tall_lines.ttf": tall_lines,
    "font_failing_hinting.ttf": failing_hinting,
    "font_no_ink.ttf": no_ink,
    "font_shaped_to_space.ttf": shaped_to_space,
    "font_transparent_colour.ttf": transparent_colour,
    "font_widest_advances.ttf": widest_advances,
    "font_tiny_em.ttf": tiny_em,
    "font_inflating.woff": inflating_to_over_the_cap,
}


def chunks(png):
    """The file's chunks, each (name, data), after its signature."""
    at, out = 8, []
    while at < len(png):
        (length,) = struct.unpack(">I", png[at:at + 4])
        out.append((png[at + 4:at + 8], png[at + 8:at + 8 + length]))
        at += 12 + length
    return out


def chunk(name, data):
    body = name + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(pieces):
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunk(name, data) for name, data in pieces)


def wrong_adler(pieces):
    """The image data's own checksum, at the end of its zlib stream, one off: the chunk's is right."""
    out = []
    for name, data in pieces:
        if name == b"IDAT":
            data = data[:-1] + bytes([data[-1] ^ 0xFF])
        out.append((name, data))
    return out


def bad_header_fields(pieces):
    """A bit depth of 3, which no PNG colour type has."""
    out = []
    for name, data in pieces:
        if name == b"IHDR":
            data = data[:8] + b"\x03" + data[9:]
        out.append((name, data))
    return out


def transparent(colour_type, pixel, extra=()):
    """A picture of 8x8 pixels of colour_type, each pixel's bytes pixel, with the chunks extra before its data."""
    header = struct.pack(">IIBBBBB", 8, 8, 8, colour_type, 0, 0, 0)
    rows = b"".join(b"\x00" + pixel * 8 for _ in range(8))
    return [(b"IHDR", header), *extra, (b"IDAT", zlib.compress(rows)), (b"IEND", b"")]


# Logos that decode whole and show nothing: every pixel of alpha 0.
TRANSPARENT = {
    "logo_transparent_rgba.png": transparent(6, b"\xff\x00\x00\x00"),
    "logo_transparent_grey_alpha.png": transparent(4, b"\xff\x00"),
    "logo_transparent_palette.png": transparent(3, b"\x00", [(b"PLTE", b"\xff\x00\x00"), (b"tRNS", b"\x00")]),
}

PICTURES = {
    "logo_wrong_adler.png": wrong_adler,
    "logo_bad_header_fields.png": bad_header_fields,
}


def main():
    global CAPTION, CAPTION_X, WINDOW_WIDTH, FONT_POINTS
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    font_path, logo_path, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    CAPTION = sys.argv[4]
    CAPTION_X, WINDOW_WIDTH, FONT_POINTS = (int(value) for value in sys.argv[5:8])
    out.mkdir(parents=True, exist_ok=True)
    for name, damage in FONTS.items():
        font = TTFont(font_path)
        damage(font)
        font.save(out / name)
    write_woff_without_head(font_path, out / "font_woff_without_head.woff")
    logo = chunks(logo_path.read_bytes())
    for name, damage in PICTURES.items():
        (out / name).write_bytes(png(damage(logo)))
    for name, pieces in TRANSPARENT.items():
        (out / name).write_bytes(png(pieces))


if __name__ == "__main__":
    main()
