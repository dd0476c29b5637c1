#!/usr/bin/env python3
"""Finds the failed tests of a CTest run that say nothing either way about the
program, and so may be run again:

- LeakSanitizer itself crashed while stopping the process's threads at exit.
  Such a test printed its own pass (gtest's "[  PASSED  ]" with no
  "[  FAILED  ]") and then the leak checker's "Tracer caught signal" and
  "encountered a fatal error": the checker never looked at the heap.
- The test program could not start the toolkit on the virtual display (it
  printed only the harness's "cannot start wx" line and ran no test): seen
  once in a few thousand starts while the whole suite runs side by side.

Usage: runs_that_said_nothing.py LastTest.log

When every failed test is of those kinds, prints a CTest -R expression naming
exactly them (and their names on stderr) and exits 0; otherwise exits 1, so
any other failure stands as it is.
"""
import re
import sys

TRACER_CRASH = "Tracer caught signal"
CHECKER_DIED = "LeakSanitizer has encountered a fatal error"
TEST_PASSED = "[  PASSED  ]"
# gtest prints its PASSED line even when some tests failed ("[  PASSED  ] 0
# tests." then the failures), so the absence of FAILED is what says they passed.
TEST_FAILED = "[  FAILED  ]"
NO_DISPLAY = "cannot start wx (is there a display?"
TEST_RAN = "[ RUN      ]"


def failed_tests(log):
    """Yields (name, output) for every test the log records as not passed."""
    blocks = re.split(r"^\d+/\d+ Testing: ", log, flags=re.M)[1:]
    for block in blocks:
        name = block.split("\n", 1)[0].strip()
        if "\nTest Passed." in block:
            continue
        start = block.find("\nOutput:\n")
        end = block.find("<end of output>")
        output = block[start:end] if start >= 0 and end > start else ""
        yield name, output


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        log = f.read()
    crashed, unstarted = [], []
    for name, output in failed_tests(log):
        passed = TEST_PASSED in output and TEST_FAILED not in output
        if TRACER_CRASH in output and CHECKER_DIED in output and passed:
            crashed.append(name)
        elif NO_DISPLAY in output and TEST_RAN not in output:
            unstarted.append(name)
        else:
            return 1
    names = crashed + unstarted
    if not names:
        return 1
    if crashed:
        sys.stderr.write("the leak checker crashed after these tests passed: %s\n" % " ".join(crashed))
    if unstarted:
        sys.stderr.write("these tests could not start the toolkit and ran nothing: %s\n" % " ".join(unstarted))
    print("^(%s)$" % "|".join(re.escape(n) for n in names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
