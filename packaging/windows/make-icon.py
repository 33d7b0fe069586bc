#!/usr/bin/env python3
"""Makes the Windows application icon from the 48, 32 and 16 pixel PNGs of the artwork.

Usage: make-icon.py OUTPUT.ico PNG48 PNG32 PNG16

Each size is stored three times, in 16 colours, 256 colours and 24-bit colour, as DIB images with
an AND mask, the form every Windows version reads. A pixel at least half opaque is drawn; the rest
is masked out and black in the colour image, so that it leaves the screen as it was.
"""

import struct
import sys

from PIL import Image

BIT_COUNTS = (4, 8, 24)


def row_bytes(width, bits):
    # DIB rows are padded to whole 32-bit words.
    return (width * bits + 31) // 32 * 4


def palettised(image, opaque, bits):
    """Indices and palette for 2**bits colours, the last entry black for the masked pixels."""
    colours = 1 << bits
    rgb = Image.new("RGB", image.size)
    drawn = Image.eval(image.getchannel("A"), lambda a: 255 if a >= 128 else 0)
    rgb.paste(image.convert("RGB"), mask=drawn)
    quantized = rgb.quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT,
                             dither=Image.Dither.NONE)
    palette = quantized.getpalette()[: 3 * (colours - 1)]
    palette += [0] * (3 * (colours - 1) - len(palette)) + [0, 0, 0]
    indices = [index if is_opaque else colours - 1
               for index, is_opaque in zip(quantized.getdata(), opaque)]
    quad = b"".join(struct.pack("<BBBB", palette[i + 2], palette[i + 1], palette[i], 0)
                    for i in range(0, len(palette), 3))
    return indices, quad


def colour_rows(image, opaque, bits):
    """The colour table and the colour image, bottom row first."""
    width, height = image.size
    pad = row_bytes(width, bits)
    if bits == 24:
        quad = b""
        pixels = [(b, g, r) if is_opaque else (0, 0, 0)
                  for (r, g, b, _), is_opaque in zip(image.getdata(), opaque)]
        rows = [b"".join(bytes(p) for p in pixels[y * width:(y + 1) * width])
                for y in range(height)]
    else:
        indices, quad = palettised(image, opaque, bits)
        rows = []
        for y in range(height):
            line = indices[y * width:(y + 1) * width]
            if bits == 4:
                line = line + [0] * (len(line) % 2)
                rows.append(bytes(line[i] << 4 | line[i + 1] for i in range(0, len(line), 2)))
            else:
                rows.append(bytes(line))
    return quad, b"".join(row.ljust(pad, b"\0") for row in reversed(rows))


def mask_rows(image, opaque):
    width, height = image.size
    pad = row_bytes(width, 1)
    rows = []
    for y in range(height):
        bits = bytearray(pad)
        for x in range(width):
            if not opaque[y * width + x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits))
    return b"".join(reversed(rows))


def dib_of(image, bits):
    width, height = image.size
    opaque = [a >= 128 for a in image.getchannel("A").getdata()]
    quad, colour = colour_rows(image, opaque, bits)
    mask = mask_rows(image, opaque)
    # The height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + quad + colour + mask


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    images = []
    for path, size in zip(argv[2:], (48, 32, 16)):
        image = Image.open(path).convert("RGBA")
        if image.size != (size, size):
            sys.exit(f"{path}: {image.size[0]}x{image.size[1]} pixels, expected {size}x{size}")
        images.append(image)

    entries = [(image, bits) for bits in BIT_COUNTS for image in images]
    dibs = [dib_of(image, bits) for image, bits in entries]
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    for (image, bits), dib in zip(entries, dibs):
        size = image.size[0]
        directory += struct.pack("<BBBBHHII", size, size, 16 if bits == 4 else 0, 0, 1, bits,
                                 len(dib), offset)
        offset += len(dib)
    with open(argv[1], "wb") as output:
        output.write(directory + b"".join(dibs))


if __name__ == "__main__":
    main(sys.argv)
