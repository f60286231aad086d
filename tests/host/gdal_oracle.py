#!/usr/bin/python3
"""GDAL as the independent side of the host's end-to-end tests.

write DIR        writes the fixture shapefiles with GDAL's own shapefile driver
write-zm DIR     writes a PointZ, a PolygonZ and a PolyLineM file (NAME and ID fields) with it
compare DUMP SHP [TABLE]
                 compares the objects of an `orbis dump` document (the objects of the layer table
                 TABLE, default: the file's base name) with what GDAL reads from SHP, following the
                 import's rules: one part per point set, line or ring; rings closed, their repeated
                 last point dropped; records without a supported shape skipped; field ID renamed ID_.
Exit status 0 when everything matches; the differences are printed otherwise.
"""
import json
import math
import os
import sys

from osgeo import gdal, ogr, osr

gdal.UseExceptions()

FIELDS = [("NAME", ogr.OFTString, 40), ("ID", ogr.OFTInteger, 9), ("COUNT", ogr.OFTInteger64, 18),
          ("RATIO", ogr.OFTReal, 24), ("BUILT", ogr.OFTDate, 8), ("FLAG", ogr.OFTInteger, 1)]

NAMES = ["Тверская", "Арбат", "Ёлки-палки", "Mixed текст №5", "", None]


def write_layer(path, geom_type, geometries, encoding, logical=True):
    driver = ogr.GetDriverByName("ESRI Shapefile")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], srs, geom_type, [f"ENCODING={encoding}"])
    for name, kind, width in FIELDS:
        field = ogr.FieldDefn(name, kind)
        field.SetWidth(width)
        if kind == ogr.OFTReal:
            field.SetPrecision(6)
        if name == "FLAG" and logical:
            field.SetSubType(ogr.OFSTBoolean)
        layer.CreateField(field)
    for i, wkt in enumerate(geometries):
        feature = ogr.Feature(layer.GetLayerDefn())
        name = NAMES[i % len(NAMES)]
        if name is not None:
            feature.SetField("NAME", name)
        feature.SetField("ID", i + 1)
        if i % 4 != 3:
            feature.SetField("COUNT", 5000000000 + i)
            feature.SetField("RATIO", i * 1.25 - 3.5)
            feature.SetField("BUILT", 2000 + i, 1 + i % 12, 1 + i % 28, 0, 0, 0, 0)
            feature.SetField("FLAG", i % 2)
        if wkt:
            feature.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(feature)
    ds = None


def write(folder):
    write_layer(os.path.join(folder, "points.shp"), ogr.wkbPoint,
                ["POINT (37.6173 55.7558)", "POINT (-73.985 40.758)", None, "POINT (0 0)",
                 "POINT (1e15 -2.5e-7)"], "CP1251")
    write_layer(os.path.join(folder, "multipoints.shp"), ogr.wkbMultiPoint,
                ["MULTIPOINT ((1 2),(3 4),(5 6))", "MULTIPOINT ((7 8))"], "CP866")
    write_layer(os.path.join(folder, "lines.shp"), ogr.wkbLineString,
                ["LINESTRING (0 0,1 1,2 0)", "MULTILINESTRING ((0 0,1 1,2 2),(5 5,6 6))",
                 "LINESTRING (10.5 10.25,11.125 9.0625)"], "UTF-8")
    write_layer(os.path.join(folder, "polygons.shp"), ogr.wkbPolygon,
                ["POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))",
                 "MULTIPOLYGON (((20 20,20 30,30 30,20 20)),((40 40,40 50,50 50,50 40,40 40)))",
                 None, "POLYGON ((100 100,100 101,101 101,101 100,100 100))"], "CP1251")


def write_zm(folder):
    write_layer(os.path.join(folder, "pointz.shp"), ogr.wkbPoint25D,
                ["POINT Z (37.6173 55.7558 120)", "POINT Z (-73.985 40.758 -3.5)", "POINT Z (1 2 3)"], "UTF-8")
    write_layer(os.path.join(folder, "polygonz.shp"), ogr.wkbPolygon25D,
                ["POLYGON Z ((0 0 1,0 10 2,10 10 3,10 0 4,0 0 1),(2 2 5,4 2 5,4 4 5,2 4 5,2 2 5))",
                 "MULTIPOLYGON Z (((20 20 0,20 30 0,30 30 0,20 20 0)),((40 40 9,40 50 9,50 50 9,40 40 9)))"],
                "UTF-8")
    write_layer(os.path.join(folder, "linem.shp"), ogr.wkbLineStringM,
                ["LINESTRING M (0 0 10,1 1 20,2 0 30)", "MULTILINESTRING M ((0 0 1,1 1 2),(5 5 3,6 6 4))"],
                "UTF-8")


def ring_points(ring, drop_last):
    points = [(ring.GetX(i), ring.GetY(i)) for i in range(ring.GetPointCount())]
    if drop_last and len(points) > 1 and points[-1] == points[0]:
        points = points[:-1]
    return points


def expected_parts(geometry):
    """The parts the import makes of a GDAL geometry: (closed, vertices)."""
    kind = ogr.GT_Flatten(geometry.GetGeometryType())
    if kind == ogr.wkbPoint:
        return [(False, [(geometry.GetX(), geometry.GetY())])]
    if kind == ogr.wkbMultiPoint:
        return [(False, [(g.GetX(), g.GetY()) for g in geometry])]
    if kind == ogr.wkbLineString:
        return [(False, ring_points(geometry, False))]
    if kind == ogr.wkbMultiLineString:
        return [(False, ring_points(g, False)) for g in geometry]
    if kind == ogr.wkbPolygon:
        return [(True, ring_points(r, True)) for r in geometry]
    if kind == ogr.wkbMultiPolygon:
        return [(True, ring_points(r, True)) for p in geometry for r in p]
    raise ValueError(f"unexpected geometry {geometry.GetGeometryName()}")


def expected_value(feature, index, definition):
    if not feature.IsFieldSetAndNotNull(index):
        return None
    kind = definition.GetType()
    if kind == ogr.OFTString:
        return feature.GetFieldAsString(index)
    if kind in (ogr.OFTInteger, ogr.OFTInteger64):
        value = feature.GetFieldAsInteger64(index)
        return bool(value) if definition.GetSubType() == ogr.OFSTBoolean else value
    if kind == ogr.OFTReal:
        return feature.GetFieldAsDouble(index)
    if kind == ogr.OFTDate:
        year, month, day = feature.GetFieldAsDateTime(index)[:3]
        return f"{year:04d}-{month:02d}-{day:02d}"
    return feature.GetFieldAsString(index)


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return a is not None and b is not None and math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    return a == b


def compare(dump_file, shp, table=None):
    table = table or os.path.splitext(os.path.basename(shp))[0]
    with open(dump_file, encoding="utf-8") as f:
        dump = json.load(f)
    objects = [o for o in dump["objects"] if table in o["values"]]
    source = ogr.Open(shp)
    layer = source.GetLayer(0)
    definition = layer.GetLayerDefn()
    problems = []
    features = [f for f in layer if f.GetGeometryRef() is not None]
    if len(features) != len(objects):
        problems.append(f"{len(features)} features with geometry, {len(objects)} objects in table {table}")
    for number, (feature, obj) in enumerate(zip(features, objects), 1):
        parts = [(p["closed"], [tuple(v) for v in p["vertices"]]) for s in obj["shapes"] for p in s["parts"]]
        if len(obj["shapes"]) != 1 or parts != expected_parts(feature.GetGeometryRef()):
            problems.append(f"object {number}: parts {parts} != {expected_parts(feature.GetGeometryRef())}")
        values = obj["values"][table]
        for i in range(definition.GetFieldCount()):
            field = definition.GetFieldDefn(i)
            name = field.GetName()
            host_name = "ID_" if name.upper() == "ID" else name
            expected = expected_value(feature, i, field)
            if host_name not in values or not same(values[host_name], expected):
                problems.append(f"object {number} field {name}: {values.get(host_name)!r} != {expected!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "write-zm":
        write_zm(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) in (4, 5) and sys.argv[1] == "compare":
        sys.exit(compare(*sys.argv[2:]))
    print(__doc__)
    sys.exit(2)
