#!/usr/bin/python3
"""Write the project's data files over again in other valid forms.

usage: make_data_variants.py FONT LOGO OUTPUT_DIR

The program must start from each exactly as from the original: the font as
a collection of one font, as WOFF (fontTools), and with an unused digital
signature that its directory lays past the end of the file, and the logo interlaced,
at 16 bits per sample, with extra ancillary chunks, with a colour profile
that libpng warns of and drops, and with a gamma that disagrees with its
sRGB chunk, which libpng warns of too. Pillow writes
neither interlaced nor 16-bit RGBA files, so the PNG files are put together
here from the logo's pixels, chunk by chunk.
"""

import struct
import sys
import zlib
from pathlib import Path

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.ttCollection import TTCollection
from PIL import Image

# Adam7: each pass's first column and row, and its steps across and down.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(name, data):
    body = name + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, depth, interlaced, scanlines):
    header = struct.pack(">IIBBBBB", width, height, depth, 6, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines, 9))
            + chunk(b"IEND", b""))


def rows(pixels, width, xs, ys, depth):
    """The scanlines of the pixels at columns XS of rows YS, each after filter type 0."""
    out = bytearray()
    for y in ys:
        out.append(0)
        for x in xs:
            for sample in pixels[y * width + x]:
                out += bytes([sample]) if depth == 8 else struct.pack(">H", sample * 257)
    return bytes(out)


def interlaced(pixels, width, height):
    passes = b""
    for x0, y0, dx, dy in ADAM7:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            passes += rows(pixels, width, xs, ys, 8)
    return png(width, height, 8, True, passes)


def with_ancillary_chunks(original):
    """The original file with text, physical size, time and a private chunk before and after its image."""
    header_end = 8 + 25
    before = (chunk(b"tEXt", b"Comment\0an ancillary chunk") + chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
              + chunk(b"tIME", struct.pack(">HBBBBB", 2024, 1, 2, 3, 4, 5)) + chunk(b"mwPr", b"private"))
    iend = original.rindex(b"IEND") - 4
    after = chunk(b"tEXt", b"Comment\0after the image")
    return original[:header_end] + before + original[header_end:iend] + after + original[iend:]


def with_chunks_after_header(original, chunks):
    header_end = 8 + 25
    return original[:header_end] + chunks + original[header_end:]


def icc_profile_too_short():
    """A profile of a header alone, which says it is a display profile in RGB, and no tag table."""
    profile = bytearray(132)
    struct.pack_into(">I", profile, 0, len(profile))
    profile[12:24] = b"mntrRGB XYZ "
    profile[36:40] = b"acsp"
    return chunk(b"iCCP", b"ICC Profile\0\0" + zlib.compress(bytes(profile)))


def gamma_against_srgb():
    """A gamma of 1.0 beside an sRGB chunk, whose gamma is 1/2.2."""
    return chunk(b"gAMA", struct.pack(">I", 100000)) + chunk(b"sRGB", b"\0")


def with_signature_past_the_end(font_path, out_path):
    """The font with a digital signature its directory lays past the end of the file: no library reads it."""
    font = TTFont(font_path)
    signature = newTable("DSIG")
    signature.ulVersion, signature.usNumSigs, signature.usFlag = 1, 0, 0
    signature.signatureRecords = []
    font["DSIG"] = signature
    font.save(out_path)
    data = bytearray(out_path.read_bytes())
    (tables,) = struct.unpack(">H", data[4:6])
    for record in range(12, 12 + 16 * tables, 16):
        if data[record:record + 4] == b"DSIG":
            struct.pack_into(">I", data, record + 8, len(data) + 4096)
    out_path.write_bytes(bytes(data))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    font, logo, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)

    collection = TTCollection()
    collection.fonts.append(TTFont(font))
    collection.save(out / "font.ttc")
    woff = TTFont(font)
    woff.flavor = "woff"
    woff.save(out / "font.woff")
    with_signature_past_the_end(font, out / "font_signature_past_the_end.ttf")

    image = Image.open(logo).convert("RGBA")
    width, height = image.size
    pixels = list(image.getdata())
    (out / "logo_interlaced.png").write_bytes(interlaced(pixels, width, height))
    (out / "logo_16_bit.png").write_bytes(
        png(width, height, 16, False, rows(pixels, width, range(width), range(height), 16)))
    (out / "logo_ancillary_chunks.png").write_bytes(with_ancillary_chunks(logo.read_bytes()))
    (out / "logo_icc_profile_warned_of.png").write_bytes(
        with_chunks_after_header(logo.read_bytes(), icc_profile_too_short()))
    (out / "logo_gamma_against_srgb.png").write_bytes(
        with_chunks_after_header(logo.read_bytes(), gamma_against_srgb()))


if __name__ == "__main__":
    main()
