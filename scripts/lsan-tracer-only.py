#!/usr/bin/env python3
"""Tells whether every failure of a ctest run was LeakSanitizer's own tracer crashing at exit.

LeakSanitizer stops all threads with a ptrace "tracer" before it scans for leaks; now and then that
tracer dies of a segmentation fault while toolkit and GL threads come and go at program exit
("Tracer caught signal 11" ... "LeakSanitizer has encountered a fatal error"). The test itself has
passed by then, and no leak was looked for. test.sh runs such tests once more; any other failure,
or a failure whose test did not pass first, stays a failure.

usage: lsan-tracer-only.py <ctest output log> <LastTestsFailed.log>
Exits 0 when every failed test shows only that crash, 1 otherwise.
"""

import re
import sys

RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): (\S+) ")
START = re.compile(r"^\s+Start\s+\d+: ")
REAL_FAULT = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer: detected memory leaks", "runtime error:",
              "[  FAILED  ]")


def blocks(lines):
    """Each test's result line with the output ctest printed after it."""
    found, name, body = {}, None, []
    for line in lines:
        match = RESULT.match(line)
        if match or START.match(line):
            if name:
                found[name] = body
            name, body = (match.group(2), [line]) if match else (None, [])
        elif name:
            body.append(line)
    if name:
        found[name] = body
    return found


def tracer_crash_only(body):
    text = "".join(body)
    return ("Tracer caught signal" in text and "LeakSanitizer has encountered a fatal error" in text
            and "[  PASSED  ]" in text and not any(fault in text for fault in REAL_FAULT))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        found = blocks(f.readlines())
    with open(sys.argv[2], encoding="utf-8", errors="replace") as f:
        failed = [line.strip().split(":", 1)[1] for line in f if ":" in line]
    if not failed:
        return 1
    for name in failed:
        if name not in found or not tracer_crash_only(found[name]):
            return 1
    print("test.sh: only LeakSanitizer's tracer crashed at exit in: " + ", ".join(failed) + "; running them again")
    return 0


if __name__ == "__main__":
    sys.exit(main())
