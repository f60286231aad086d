#!/usr/bin/env python3
"""Writes the damaged-file cases of this folder: each case is a shapefile trio (.shp, .shx, .dbf)
named after its fault, made from a sound three-record file with one thing broken. Run it from
anywhere; it rewrites the files beside itself. The cases are committed, so the tests never run it.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def shp_header(file_length_words, shape_type, bounds=(0.0, 0.0, 10.0, 10.0), file_code=9994):
    return (struct.pack('>i', file_code) + b'\0' * 20 + struct.pack('>i', file_length_words) +
            struct.pack('<ii', 1000, shape_type) + struct.pack('<4d', *bounds) + b'\0' * 32)


def record(number, content, length_words=None):
    if length_words is None:
        length_words = len(content) // 2
    return struct.pack('>ii', number, length_words) + content


def point(x, y):
    return struct.pack('<idd', 1, x, y)


def parts_content(shape_type, parts, points, part_count=None, point_count=None):
    return (struct.pack('<i4d', shape_type, 0.0, 0.0, 10.0, 10.0) +
            struct.pack('<ii', len(parts) if part_count is None else part_count,
                        len(points) if point_count is None else point_count) +
            b''.join(struct.pack('<i', p) for p in parts) +
            b''.join(struct.pack('<dd', x, y) for x, y in points))


def multipoint_content(points, point_count=None):
    return (struct.pack('<i4d', 8, 0.0, 0.0, 10.0, 10.0) +
            struct.pack('<i', len(points) if point_count is None else point_count) +
            b''.join(struct.pack('<dd', x, y) for x, y in points))


def shapefile(shape_type, records, file_length_words=None, file_code=9994):
    """The .shp and .shx of the records (each a record() result), with the true lengths unless told."""
    body = b''.join(records)
    if file_length_words is None:
        file_length_words = (100 + len(body)) // 2
    shp = shp_header(file_length_words, shape_type, file_code=file_code) + body
    entries = b''
    offset = 100
    for r in records:
        entries += struct.pack('>ii', offset // 2, (len(r) - 8) // 2)
        offset += len(r)
    shx = shp_header((100 + len(entries)) // 2, shape_type) + entries
    return shp, shx


def dbf(rows, fields=(('NAME', 'C', 10, 0), ('N', 'N', 5, 0)), header_size=None, record_size=None,
        version=0x03, terminator=b'\r'):
    descriptors = b''
    for name, kind, length, decimals in fields:
        descriptors += (name.encode('ascii').ljust(11, b'\0') + kind.encode('ascii') + b'\0' * 4 +
                        bytes([length, decimals]) + b'\0' * 14)
    true_record_size = 1 + sum(f[2] for f in fields)
    true_header_size = 32 + len(descriptors) + len(terminator)
    header = struct.pack('<B3sIHH', version, bytes([124, 5, 17]), len(rows),
                         true_header_size if header_size is None else header_size,
                         true_record_size if record_size is None else record_size) + b'\0' * 20
    data = b''
    for row in rows:
        data += b' '
        for (name, kind, length, decimals), value in zip(fields, row):
            text = value.encode('cp1251')
            data += text.rjust(length) if kind == 'N' else text.ljust(length)
    return header + descriptors + terminator + data + b'\x1a'


SOUND_ROWS = [('first', '1'), ('second', '2'), ('third', '3')]


def sound_points():
    return [record(1, point(1.0, 1.0)), record(2, point(2.0, 2.0)), record(3, point(3.0, 3.0))]


def write(name, shp, shx, table):
    for extension, data in (('.shp', shp), ('.shx', shx), ('.dbf', table)):
        with open(os.path.join(HERE, name + extension), 'wb') as f:
            f.write(data)


def main():
    table = dbf(SOUND_ROWS)
    shp, shx = shapefile(1, sound_points())

    # The main file ends inside its own 100-byte header.
    write('truncated-header', shp[:60], shx, table)
    # Not a shapefile: the first four bytes are not the file code 9994.
    bad_code_shp, _ = shapefile(1, sound_points(), file_code=0x12345678)
    write('wrong-file-code', bad_code_shp, shx, table)
    # The header's file length is larger than the file: the loop must stop at the real end.
    long_shp, _ = shapefile(1, sound_points(), file_length_words=5000)
    write('header-length-beyond-file', long_shp, shx, table)
    # The last record's content length runs far past the end of the file.
    records = sound_points()[:2] + [record(3, point(3.0, 3.0), length_words=4000)]
    write('record-longer-than-file', *shapefile(1, records), table)
    # A record header with a negative content length: nothing after it can be trusted.
    records = [sound_points()[0], record(2, point(2.0, 2.0), length_words=-1), sound_points()[2]]
    write('negative-record-length', *shapefile(1, records), table)
    # A point record whose content length is 0 although it holds a point.
    records = [sound_points()[0], record(2, point(2.0, 2.0), length_words=0), sound_points()[2]]
    write('zero-record-length', *shapefile(1, records), table)
    # A polygon whose part count is negative.
    square = [(0.0, 0.0), (0.0, 10.0), (10.0, 10.0), (10.0, 0.0), (0.0, 0.0)]
    polygons = [record(1, parts_content(5, [0], square)),
                record(2, parts_content(5, [0], square, part_count=-1)),
                record(3, parts_content(5, [0], square))]
    write('negative-part-count', *shapefile(5, polygons), table)
    # A polyline whose second part starts past the record's points.
    line = [(0.0, 0.0), (1.0, 1.0), (2.0, 2.0), (3.0, 3.0)]
    polylines = [record(1, parts_content(3, [0, 2], line)),
                 record(2, parts_content(3, [0, 99], line)),
                 record(3, parts_content(3, [0], line))]
    write('part-index-past-points', *shapefile(3, polylines), table)
    # A multipoint that claims two billion points in a record of three.
    multipoints = [record(1, multipoint_content(line[:3])),
                   record(2, multipoint_content(line[:3], point_count=0x7FFFFFFF)),
                   record(3, multipoint_content(line[:3]))]
    write('point-count-beyond-record', *shapefile(8, multipoints), table)
    # The index file's last entry points past the end of the main file.
    write('index-offset-past-end', shp, shx[:-8] + struct.pack('>ii', 100000, 10), table)
    # An index file too short to hold an entry or a header.
    write('index-too-short', shp, shx[:4], table)
    # The last record carries the number 2147483647: the record count shown is that number, and
    # nothing may be sized by it.
    records = sound_points()[:2] + [record(0x7FFFFFFF, point(3.0, 3.0))]
    write('record-number-huge', *shapefile(1, records), table)

    # The table ends inside its 32-byte header.
    write('dbf-truncated-header', shp, shx, table[:20])
    # Two descriptors, but the header size leaves room for one: the second lies past the header.
    write('dbf-descriptor-count-beyond-header', shp, shx, dbf(SOUND_ROWS, header_size=32 + 32 + 1))
    # The record size is 0: the table is unusable.
    write('dbf-zero-record-size', shp, shx, dbf(SOUND_ROWS, record_size=0))
    # The second field ends past the record size the header states.
    write('dbf-field-past-record', shp, shx, dbf(SOUND_ROWS, record_size=12))
    # The header size is larger than the file.
    write('dbf-header-size-past-file', shp, shx, dbf(SOUND_ROWS, header_size=4000))
    # A field of a type letter no dialect has.
    write('dbf-unknown-field-type', shp, shx,
          dbf(SOUND_ROWS, fields=(('NAME', 'C', 10, 0), ('N', 'X', 5, 0))))
    # An unknown version byte.
    write('dbf-unknown-version', shp, shx, dbf(SOUND_ROWS, version=0x07))
    # The table has fewer rows than the main file has records; the last row is cut short too.
    write('dbf-fewer-rows-than-records', shp, shx, dbf(SOUND_ROWS[:2])[:-1] + b' thi')


if __name__ == '__main__':
    main()
