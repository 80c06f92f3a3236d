#!/usr/bin/python3
"""Write the project's data files over again, damaged in ways the libraries take without complaint.

usage: make_damaged_data.py FONT LOGO OUTPUT_DIR

Each file opens, or decodes, and then draws nothing, draws too much, or
costs far more than its size; one is a WOFF font on which FreeType loses
memory as it refuses it. The program must refuse each with one line.
The fonts are made with fontTools, the pictures chunk by chunk.
"""

import struct
import sys
import zlib
from pathlib import Path

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# Every character the program shows, but for the space.
SHOWN = "SDLONARIFP:0123456789"


def shown_glyphs(font):
    cmap = font.getBestCmap()
    return sorted({cmap[ord(c)] for c in SHOWN})


def no_ink(font):
    """Each shown glyph one closed line: a contour with a box and no area."""
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((500, 700))
    pen.closePath()
    glyph = pen.glyph()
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


PICTURES = {
    "logo_wrong_adler.png": wrong_adler,
    "logo_bad_header_fields.png": bad_header_fields,
}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    font_path, logo_path, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    for name, damage in FONTS.items():
        font = TTFont(font_path)
        damage(font)
        font.save(out / name)
    write_woff_without_head(font_path, out / "font_woff_without_head.woff")
    logo = chunks(logo_path.read_bytes())
    for name, damage in PICTURES.items():
        (out / name).write_bytes(png(damage(logo)))


if __name__ == "__main__":
    main()
