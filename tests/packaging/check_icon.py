#!/usr/bin/env python3
"""Checks the Windows application icon made from the artwork: nine DIB images (48, 32 and 16
pixels in 4, 8 and 24 bits), each with a mask that follows the artwork's transparency, the colour
image black where masked, and the 24-bit images the artwork's own colours, top row at the top.

Usage: check_icon.py ICON.ico PNG48 PNG32 PNG16
"""
import struct
import sys

from PIL import Image


def fail(message):
    sys.exit(f"check_icon: {message}")


def check_image(data, size, bits, artwork):
    header = struct.unpack_from("<IiiHHIIiiII", data)
    if header[:6] != (40, size, 2 * size, 1, bits, 0):
        fail(f"{size}x{size} {bits}-bit: DIB header {header[:6]}")
    colours = 0 if bits == 24 else 1 << bits
    stride = (size * bits + 31) // 32 * 4
    mask_stride = (size + 31) // 32 * 4
    if len(data) != 40 + 4 * colours + (stride + mask_stride) * size:
        fail(f"{size}x{size} {bits}-bit: {len(data)} bytes")
    palette = data[40:40 + 4 * colours]
    pixels = data[40 + 4 * colours:]
    mask = pixels[stride * size:]
    for y in range(size):
        row = size - 1 - y  # bottom row first
        for x in range(size):
            r, g, b, a = artwork.getpixel((x, y))
            masked = mask[row * mask_stride + x // 8] & (0x80 >> (x % 8)) != 0
            if masked != (a < 128):
                fail(f"{size}x{size} {bits}-bit: mask wrong at {x},{y}")
            if bits == 24:
                colour = tuple(pixels[row * stride + 3 * x:row * stride + 3 * x + 3])
            else:
                index = pixels[row * stride + x * bits // 8]
                if bits == 4:
                    index = index >> 4 if x % 2 == 0 else index & 0x0F
                colour = tuple(palette[4 * index:4 * index + 3])
            if masked and colour != (0, 0, 0):
                fail(f"{size}x{size} {bits}-bit: masked pixel {x},{y} not black")
            if bits == 24 and not masked and colour != (b, g, r):
                fail(f"{size}x{size} 24-bit: colour wrong at {x},{y}")


def main(argv):
    data = open(argv[1], "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if (reserved, kind, count) != (0, 1, 9):
        fail(f"directory {reserved}, {kind}, {count}: expected an icon of nine images")
    artwork = {size: Image.open(path).convert("RGBA") for size, path in zip((48, 32, 16), argv[2:])}
    seen = set()
    for i in range(count):
        width, height, colours, _, planes, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        if width != height or width not in artwork or planes != 1 or (bits == 4) != (colours == 16):
            fail(f"entry {i}: {width}x{height}, {colours} colours, {planes} planes, {bits} bits")
        check_image(data[offset:offset + length], width, bits, artwork[width])
        seen.add((width, bits))
    expected = {(size, bits) for size in (48, 32, 16) for bits in (4, 8, 24)}
    if seen != expected:
        fail(f"images {sorted(seen)}, expected {sorted(expected)}")
    print("check_icon: nine images, masks and colours as the artwork")


if __name__ == "__main__":
    main(sys.argv)
