#!/usr/bin/env python3
"""Runs bench/import_probe on fixtures: counts and message per file, one line
each, and a file that is not a model ends in a message, not a crash."""
import os
import struct
import subprocess
import sys
import tempfile

probe = os.environ["KV_IMPORT_PROBE"]
data = os.environ["KV_TEST_DATA"]
program_path = os.environ["KV_DATA_DIR"]


def run(*args):
    out = subprocess.run([probe, "--program-path", program_path, *args], capture_output=True, text=True, timeout=120)
    return out.returncode, [line.split("\t") for line in out.stdout.splitlines()]


failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


code, rows = run("kvr", os.path.join(data, "native", "v2.kvr"))
check(code == 0 and len(rows) == 1 and len(rows[0]) == 8, f"one row of 8 fields: {rows}")
if rows and len(rows[0]) == 8:
    check(int(rows[0][1]) + int(rows[0][2]) > 0, f"v2.kvr has geometry: {rows[0]}")
    check(rows[0][7] == "-", f"no message for a good file: {rows[0]}")

with tempfile.TemporaryDirectory() as tmp:
    junk = os.path.join(tmp, "junk.kvr")
    with open(junk, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)))
    code, rows = run("kvr", "--repeat", "3", junk, os.path.join(tmp, "missing.kvr"))
    check(code == 0 and len(rows) == 2, f"two rows: {rows}")
    for row in rows:
        check(len(row) == 8 and row[7] != "-" and not row[7].startswith("crashed"), f"a message, no crash: {row}")

# DXF: the fixture drawing (one group), a Latin-1 file (its information box),
# and a file cut inside an entity (what was read, and that it ends early, in a
# line that begins with the file's path, as every damage line does).
code, rows = run("dxf", os.path.join(data, "dxf", "drawing.dxf"))
check(code == 0 and rows and rows[0][1:6] == ["3", "4", "2", "1", "0"] and rows[0][7] == "-",
      f"drawing.dxf: 3 triangles, 4 lines, 2 texts, 1 group, no message: {rows}")
with tempfile.TemporaryDirectory() as tmp:
    latin = os.path.join(tmp, "latin.dxf")
    with open(latin, "wb") as f:
        f.write(b"0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nCaf\xe9\n0\nENDSEC\n0\nEOF\n")
    cut = os.path.join(tmp, "cut.dxf")
    with open(os.path.join(data, "dxf", "drawing.dxf"), "rb") as f:
        whole = f.read()
    with open(cut, "wb") as f:
        f.write(whole[:whole.rindex(b"MTEXT\r\n8") + 20])
    code, rows = run("dxf", latin, cut, os.path.join(tmp, "missing.dxf"))
    check(code == 0 and len(rows) == 3, f"three rows: {rows}")
    if len(rows) == 3:
        check(rows[0][3] == "1" and rows[0][7] == "Open with other format(ISO8859_1)...OK", f"latin: {rows[0]}")
        check(rows[1][1:5] == ["3", "1", "2", "1"] and rows[1][7].startswith(cut + ": The DXF file ends early"),
              f"cut: {rows[1]}")
        check(rows[2][7] == "Open failed" and rows[2][4] == "1", f"missing: {rows[2]}")

# OBJ: the hand-made scene reads whole with its two maps and says nothing; a
# face naming no position is skipped and said; a byte that is not UTF-8 is read
# as ISO-8859-1; what cannot be read as a file ends in the reader's box.
code, rows = run("obj", os.path.join(data, "obj", "scene", "model.obj"))
check(code == 0 and len(rows) == 1 and rows[0][1:6] == ["9", "0", "0", "3", "2"] and rows[0][7] == "-",
      f"the OBJ scene: {rows}")
with tempfile.TemporaryDirectory() as tmp:
    bad = os.path.join(tmp, "bad.obj")
    with open(bad, "w") as f:
        f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n")
    latin = os.path.join(tmp, "latin.obj")
    with open(latin, "wb") as f:
        f.write(b"v 0 0 0\nv 1 0 0\nv 0 1 0\n# caf\xe9\nf 1 2 3\n")
    junk = os.path.join(tmp, "junk.obj")
    os.mkdir(junk)
    code, rows = run("obj", bad, latin, junk)
    check(code == 0 and len(rows) == 3, f"three OBJ rows: {rows}")
    if len(rows) == 3:
        check(rows[0][1] == "1" and rows[0][7] == "1 faces skipped", f"a skipped face is said: {rows[0]}")
        check(rows[1][1] == "1" and rows[1][7] == "-", f"ISO-8859-1: {rows[1]}")
        check(rows[2][1] == "0" and rows[2][7].startswith("Open failed"), f"not a file: {rows[2]}")

# 3DS and MD2: small files built here byte by byte, good, refused and cut.
def chunk(cid, payload):
    return struct.pack("<HI", cid, len(payload) + 6) + payload


def file_3ds():
    """One material with a map and one mesh of two faces that uses it."""
    material = chunk(0xAFFF, chunk(0xA000, b"wood\0") + chunk(0xA200, chunk(0xA300, b"wood.png\0")))
    vertices = chunk(0x4110, struct.pack("<H12f", 4, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0))
    faces = chunk(0x4120, struct.pack("<H8H", 2, 0, 1, 2, 0, 0, 2, 3, 0) + chunk(0x4130, b"wood\0" + struct.pack("<H", 0)))
    mesh = chunk(0x4000, b"square\0" + chunk(0x4100, vertices + faces))
    return chunk(0x4D4D, chunk(0x3D3D, material + mesh))


def file_md2(magic=b"IDP2", index=3):
    """Two frames of four vertices and one strip of four: two triangles."""
    frame = struct.pack("<6f", 1, 1, 1, 0, 0, 0) + b"f" * 16 + bytes([0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0])
    commands = struct.pack("<i", 4)
    for i in (0, 1, 2, index):
        commands += struct.pack("<ffi", 0, 0, i)
    commands += struct.pack("<i", 0)
    frames_at = 68
    commands_at = frames_at + 2 * len(frame)
    header = magic + struct.pack("<16i", 8, 8, 8, len(frame), 0, 4, 0, 0, len(commands) // 4, 2,
                                 68, 68, 68, frames_at, commands_at, commands_at + len(commands))
    return header + frame + frame + commands


with tempfile.TemporaryDirectory() as tmp:
    def write(name, data):
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    good = file_3ds()
    cut = write("cut.3ds", good[:-3])
    code, rows = run("3ds", write("good.3ds", good), write("junk.3ds", b"PK\3\4 not a model"), cut)
    check(code == 0 and len(rows) == 3 and all(len(r) == 8 for r in rows), f"3ds: three rows of 8 fields: {rows}")
    if len(rows) == 3:
        check(rows[0][1:6] == ["2", "0", "0", "1", "1"] and rows[0][7] == "-", f"3ds counts: {rows[0]}")
        check(rows[1][1] == "0" and rows[1][7] == "This is not a 3ds file", f"3ds refusal: {rows[1]}")
        check(rows[2][4] == "1" and
              rows[2][7] == f"{cut}: The 3ds file ends early, at byte {len(good) - 3}; the rest of the model is missing",
              f"3ds cut: {rows[2]}")

    bad, short = write("bad.md2", file_md2(index=4)), write("short.md2", file_md2()[:67])
    code, rows = run("md2", write("good.md2", file_md2()), write("other.md2", file_md2(magic=b"IDPO")), bad, short)
    check(code == 0 and len(rows) == 4 and all(len(r) == 8 for r in rows), f"md2: four rows of 8 fields: {rows}")
    if len(rows) == 4:
        check(rows[0][1:6] == ["2", "0", "0", "1", "0"] and rows[0][7] == "-", f"md2 counts: {rows[0]}")
        check(rows[1][7] == "This is not an MD2 file", f"md2 magic: {rows[1]}")
        # The strip's first triangle is kept; reading stops at the index of its
        # fourth vertex: the header, two frames of 56 bytes, the count and
        # three vertices of 12 bytes, then s and t.
        check(rows[2][1] == "1" and rows[2][4] == "1" and
              rows[2][7] == f"{bad}: The MD2 file is damaged at byte 228; reading stopped there", f"md2 index: {rows[2]}")
        check(rows[3][1] == "0" and rows[3][4] == "0" and
              rows[3][7] == f"{short}: The MD2 file ends early, at byte 67; the rest of the frame is missing",
              f"md2 short: {rows[3]}")

code, _ = run("nosuchformat", "x")
check(code == 2, "an unknown format is a usage error")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
