#!/usr/bin/env python3
"""The Windows build against the Linux build, on the same files in the same run.

Runs the Linux `orbis` and the Windows test host (under Wine) on the bundled sample and on
dBASE tables in Windows-1251 and DOS 866, and compares: the import's log line for line and its
objects and attribute tables (without the hosts' own identifiers), and `orbis dbf` byte for byte.
Exits 77 (a skip) when the Linux build is not there.

usage: compare_with_linux.py LINUX_BUILD_DIR WINDOWS_HOST_EXE CORPUS_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def wine(host, *arguments):
    result = subprocess.run(["wine", host, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("%s %s: status %d\n%s" % (host, " ".join(arguments), result.returncode,
                                                   result.stderr.decode("utf-8", "replace")))


def windows_path(path):
    # Wine maps the Unix root to drive Z:.
    return "Z:" + path.replace("/", "\\")


def style_names(tree):
    """Style identifiers to names, from `orbis tree` (styles are the lines indented by four)."""
    names = {}
    for line in tree.splitlines():
        if line.startswith("    ") and line.endswith("]"):
            name, _, identifier = line.strip().rpartition(" [")
            names[identifier[:-1]] = name
    return names


def linux_objects(dump, styles):
    objects = []
    for item in dump["objects"]:
        shapes = [{"style": styles.get(shape["style"], shape["style"]), "parts": shape["parts"]}
                  for shape in item["shapes"]]
        objects.append({"shapes": shapes, "values": item["values"]})
    tables = [{"name": t["name"], "table": t["table"], "fields": t["fields"]} for t in dump["tables"]]
    return {"objects": objects, "tables": tables}


def write_all_bytes_table(path):
    """A dBASE III table whose one character field holds every byte from 0x20 to 0xFF."""
    text = bytes(range(0x20, 0x100))
    fields = [(b"ALLBYTES", b"C", len(text)), (b"NAME", b"C", 20)]
    rows = [text, text[::-1]]
    names = ["Привет".encode("cp1251"), "Привет".encode("cp866")]
    header_size = 32 + 32 * len(fields) + 1
    record_size = 1 + sum(size for _, _, size in fields)
    with open(path, "wb") as table:
        table.write(struct.pack("<BBBBIHH20x", 0x03, 124, 1, 1, len(rows), header_size, record_size))
        for name, kind, size in fields:
            table.write(struct.pack("<11sc4xBB14x", name, kind, size, 0))
        table.write(b"\r")
        for row, name in zip(rows, names):
            table.write(b" " + row + name.ljust(20, b" "))
        table.write(b"\x1a")


def main():
    linux_build, host, corpus = sys.argv[1:4]
    orbis = os.path.join(linux_build, "src", "host", "orbis")
    sample_tool = os.path.join(linux_build, "tools", "orbis_sample")
    if not (os.access(orbis, os.X_OK) and os.access(sample_tool, os.X_OK)):
        print("the Linux build (%s) is not there: nothing to compare with" % linux_build)
        return SKIP
    failures = []
    work = tempfile.mkdtemp(prefix="orbis-compare-")
    try:
        sample = os.path.join(work, "sample")
        run([sample_tool, sample])

        # The sample's import: the same log and the same objects.
        for number, (kind, style) in enumerate([("points", "Точки"), ("lines", "Линии"),
                                                ("polygons", "Полигоны"), ("multipoints", "Точки")]):
            shp = os.path.join(sample, "sample_%s.shp" % kind)
            database = os.path.join(work, "%s.sqlite" % kind)
            linux = subprocess.run([orbis, "import", shp, "--db", database, "--style", style],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if linux.returncode not in (0, 3):
                raise RuntimeError("orbis import %s: status %d" % (shp, linux.returncode))
            dump = json.loads(run([orbis, "dump", "--db", database]).stdout)
            styles = style_names(run([orbis, "tree", "--db", database]).stdout.decode())
            style_index = {"Точки": "1", "Линии": "2", "Полигоны": "3"}[style]
            log_file = os.path.join(work, "%s.log" % kind)
            json_file = os.path.join(work, "%s.json" % kind)
            wine(host, "import", windows_path(shp), style_index, windows_path(log_file), windows_path(json_file))
            with open(log_file, "rb") as log:
                windows_log = log.read()
            if windows_log != linux.stdout:
                failures.append("import %s: the logs differ\nLinux:\n%s\nWindows:\n%s" % (
                    kind, linux.stdout.decode(), windows_log.decode("utf-8", "replace")))
            with open(json_file, "rb") as objects:
                windows_objects = json.loads(objects.read())
            if windows_objects != linux_objects(dump, styles):
                failures.append("import %s: the objects differ\nLinux:   %s\nWindows: %s" % (
                    kind, json.dumps(linux_objects(dump, styles), ensure_ascii=False)[:2000],
                    json.dumps(windows_objects, ensure_ascii=False)[:2000]))
            print("import %s: %d objects, %d log lines" % (kind, len(dump["objects"]), windows_log.count(b"\n")))

        # dBASE tables read with the table's own code page (a Chinese one among them), as 1251 and as
        # 866.
        tables = os.path.join(work, "tables")
        os.mkdir(tables)
        write_all_bytes_table(os.path.join(tables, "all_bytes.dbf"))
        for kind in ("points", "lines", "polygons", "multipoints"):
            shutil.copy(os.path.join(sample, "sample_%s.dbf" % kind), tables)
        for relative in ("enc/infused/cp1251.dbf", "enc/javadbf/060.dbf", "enc/javadbf/gbk.dbf",
                         "enc/dbfjdbc/rus.dbf", "enc/dbfjdbc/rus.fpt",
                         "enc/mapserver_shp_encoding/encoding_1251.dbf"):
            source = os.path.join(corpus, relative)
            if os.path.exists(source):
                shutil.copy(source, tables)
        compared = 0
        names = sorted(name for name in os.listdir(tables) if name.endswith(".dbf"))
        for code_page in ("0", "1251", "866"):
            out = os.path.join(work, "dbf-" + code_page)
            os.mkdir(out)
            wine(host, "dbf", code_page, windows_path(out), *[windows_path(os.path.join(tables, n)) for n in names])
            for name in names:
                command = [orbis, "dbf", os.path.join(tables, name)]
                if code_page != "0":
                    command += ["--codepage", code_page]
                linux = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                with open(os.path.join(out, name + ".json"), "rb") as report:
                    windows = report.read()
                if linux.returncode != 0:
                    if not windows.startswith(b"error: "):
                        failures.append("dbf %s --codepage %s: refused on Linux only" % (name, code_page))
                elif windows != linux.stdout:
                    failures.append("dbf %s --codepage %s: the reports differ\nLinux:   %s\nWindows: %s" % (
                        name, code_page, linux.stdout.decode()[:1500], windows.decode("utf-8", "replace")[:1500]))
                compared += 1
        print("dbf: %d reports compared" % compared)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
