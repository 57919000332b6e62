"""Writes an icon file of one opaque colour (32 and 16 pixels): solidicon.py FILE RRGGBB [RRGGBB]
With a second colour, a 48-pixel image of that colour comes too."""
import struct
import sys


def image(size, rgb):
    r, g, b = rgb
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytes([b, g, r, 255]) * (size * size)
    mask_row = (size + 31) // 32 * 4    # 1 bit per pixel, rows padded to 32 bits; 0: opaque
    return header + pixels + bytes(mask_row * size)


def main(argv):
    value = int(argv[2], 16)
    rgb = ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)
    images = [(size, image(size, rgb)) for size in (32, 16)]
    if len(argv) > 3:
        big = int(argv[3], 16)
        images.append((48, image(48, ((big >> 16) & 0xFF, (big >> 8) & 0xFF, big & 0xFF))))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv)
