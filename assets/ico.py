"""Write a Windows .ico file from square RGBA images, as Windows' own icons
are laid out: 32-bit bitmaps up to 128 px, a PNG at 256 px.

Pillow's ICO writer makes every size from one picture; here each size is
drawn on its own.
"""

import io
import struct

HEADER = struct.Struct("<HHH")  # reserved, type (1: icon), count
ENTRY = struct.Struct("<BBBBHHII")  # w, h, colours, reserved, planes, bpp, bytes, offset
BITMAP_INFO = struct.Struct("<IiiHHIIiiII")
PNG_FROM = 256


def bitmap(image):
    """A DIB as an icon holds it: the BGRA rows bottom up, twice the height
    for the AND mask that follows (set where a pixel is fully transparent)."""
    w, h = image.size
    rgba = image.tobytes()
    stride = w * 4
    rows = [rgba[y * stride : (y + 1) * stride] for y in range(h)]
    colour = bytearray()
    mask = bytearray()
    mask_stride = (w + 31) // 32 * 4
    for row in reversed(rows):
        for x in range(w):
            r, g, b, a = row[4 * x : 4 * x + 4]
            colour += bytes((b, g, r, a))
        bits = bytearray(mask_stride)
        for x in range(w):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = BITMAP_INFO.pack(BITMAP_INFO.size, w, 2 * h, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def png(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=9)
    return out.getvalue()


def write_ico(path, images):
    blobs = [png(i) if i.size[0] >= PNG_FROM else bitmap(i) for i in images]
    offset = HEADER.size + ENTRY.size * len(images)
    out = bytearray(HEADER.pack(0, 1, len(images)))
    for image, blob in zip(images, blobs):
        w, h = image.size
        # A side of 256 is written as 0.
        out += ENTRY.pack(w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    path.write_bytes(bytes(out))
