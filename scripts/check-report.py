#!/usr/bin/env python3
"""Checks that the library reports its failures only through Foundation/Report.

A failure written to the error stream by hand ("std::cerr << ...", fprintf(stderr, ...)) is seen by
no report capture, so a window cannot tell the user why a file was refused. Every library source
under Common/ must use ReportError or ReportReason instead; only Report.cpp writes the stream
itself, and the numerical routines' own error line (NR.cpp's error()) keeps its form.

    scripts/check-report.py [root]

Prints each offending line and exits 1 when there is any.
"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What writes to the error stream other than through the report.
PATTERN = re.compile(
    r"\bstd::cerr\b|\bstd::clog\b|(?<![\w:])cerr\s*<<|\bf(?:printf|puts|write)\s*\([^;]*\bstderr\b"
    r"|\bperror\s*\(|\bwrite\s*\(\s*(?:2|STDERR_FILENO)\s*,"
)

# The files allowed to write the stream themselves, relative to the root.
ALLOWED = {
    os.path.join("Common", "Foundation", "Report.cpp"),
    os.path.join("Common", "Foundation", "NR.cpp"),
}


def strip_comments(text):
    """The text with // and /* */ comments and string literals blanked, lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main():
    found = []
    library = os.path.join(ROOT, "Common")
    for folder, _, files in sorted(os.walk(library)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, ROOT)
            if relative in ALLOWED:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                code = strip_comments(f.read())
            for number, line in enumerate(code.split("\n"), 1):
                if PATTERN.search(line):
                    found.append(f"{relative}:{number}: {line.strip()}")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} line(s) write to the error stream by hand: report them with ReportError or ReportReason.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
