#!/usr/bin/env python3
"""Runs bench/import_probe on fixtures: counts and message per file, one line
each, and a file that is not a model ends in a message, not a crash."""
import os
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

code, _ = run("nosuchformat", "x")
check(code == 2, "an unknown format is a usage error")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
