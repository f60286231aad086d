#!/usr/bin/env python3
"""Writes a shapefile of one polyline record with many parts (a crafted file, not a real one):

    many_parts.py OUT.shp PARTS VERTICES_PER_PART

with its .shx and a one-field .dbf beside it. 2,000,000 parts of 2 vertices make a 72 MB file;
5,000,000 parts of 0 vertices a 20 MB one.
"""
import struct
import sys


def main():
    shp_name, parts, per_part = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    base = shp_name[:-4] if shp_name.lower().endswith(".shp") else shp_name
    points = parts * per_part
    content = 4 + 32 + 8 + 4 * parts + 16 * points
    file_words = (100 + 8 + content) // 2
    box = (0.0, 0.0, float(max(points, 1)), 1.0)

    def header(words):
        return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i", 1000, 3) +
                struct.pack("<4d", *box) + struct.pack("<4d", 0, 0, 0, 0))

    with open(base + ".shp", "wb") as shp:
        shp.write(header(file_words))
        shp.write(struct.pack(">2i", 1, content // 2))
        shp.write(struct.pack("<i4d2i", 3, *box, parts, points))
        chunk = 1 << 16
        for start in range(0, parts, chunk):
            count = min(chunk, parts - start)
            shp.write(struct.pack("<%di" % count, *[i * per_part for i in range(start, start + count)]))
        for start in range(0, points, chunk):
            count = min(chunk, points - start)
            coords = []
            for i in range(start, start + count):
                coords += (float(i), float(i % 2))
            shp.write(struct.pack("<%dd" % (2 * count), *coords))
    with open(base + ".shx", "wb") as shx:
        shx.write(header(50 + 4))
        shx.write(struct.pack(">2i", 50, content // 2))
    with open(base + ".dbf", "wb") as dbf:
        dbf.write(struct.pack("<4BIHH20x", 3, 126, 1, 1, 1, 32 + 32 + 1, 1 + 10))
        dbf.write(b"ID".ljust(11, b"\0") + b"N" + b"\0" * 4 + bytes([10, 0]) + b"\0" * 14)
        dbf.write(b"\r")
        dbf.write(b" " + b"1".rjust(10))
        dbf.write(b"\x1a")


if __name__ == "__main__":
    main()
