#!/usr/bin/env python3
"""Checks that every source file compiles on its own.

The unity batches of ./test.sh and ./run.sh compile up to 16 .cpp files of a folder in one
translation unit, so a file that uses what only an earlier file of its batch included still
compiles there, and fails in a development build without batches. This check parses (clang's or
GCC's -fsyntax-only: no code is generated) every .cpp file of every batch alone, and every header
alone, with the real flags of its target taken from the build folder's compile_commands.json.
Only configuring the folder is needed, not building it.

    scripts/check-standalone.py [build folder (build/test)] [-j jobs] [--only headers|sources]
                                [--folders FOLDER ...] [--all]

CI checks the sources of the library, the device layers and the window code and every header
(--folders Common platform source); the test programs' sources, which cost more than all of
those together, are checked when no folder is given.

It prints each file that fails with the compiler's first lines and exits 1 when any failed.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Folders whose headers are checked; generated and third-party headers live elsewhere.
HEADER_FOLDERS = ("Common", "source", "platform", "tests", "fuzz", "bench")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
# Headers that only some configurations can compile, with the reason.
HEADER_SKIP = {
    "bench/ReferenceTiming.h": "needs OpenCV, found only by a bench build beside the reference library",
}


def base_arguments(entry):
    """The entry's compiler and flags without its source, object and dependency-file arguments."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD") or a == entry["file"]:
            continue
        out.append(a)
    return out


FIRST_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def first_include(path, args):
    """The header a source file includes first, found through its -I folders and its own."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            found = FIRST_INCLUDE.search(f.read())
    except OSError:
        return None
    if not found:
        return None
    folders = [os.path.dirname(path)] + [a[2:] for a in args if a.startswith("-I")]
    for folder in folders:
        candidate = os.path.normpath(os.path.join(folder, found.group(1)))
        if os.path.isfile(candidate):
            return candidate
    return None


def jobs_from(entries, everything, root=ROOT):
    """(file, arguments, directory, is header) for every file to check. Unless everything is
    asked for, what the build compiles alone anyway is left out: the first file of each batch
    (nothing comes before it), files outside batches, and a header that such a file or a
    checked one includes first."""
    sources = {}
    alone = set()
    covered = set()
    # Per folder, the flags of the translation unit that compiles the most of its files (a test
    # program compiling one file of a window folder does not give that folder's headers flags).
    folder_units = {}
    for e in entries:
        path = e["file"]
        args = base_arguments(e)
        members = []
        if "/Unity/unity_" in path:
            with open(path, encoding="utf-8") as f:
                members = UNITY_INCLUDE.findall(f.read())
            for k, m in enumerate(members):
                if k == 0 and not everything:
                    alone.add(m)
                else:
                    sources[m] = (args, e["directory"])
        else:
            alone.add(path)
        for m in members or [path]:
            header = first_include(m, args)
            if header and not everything:
                covered.add(header)
        counts = {}
        for m in members or [path]:
            counts[os.path.dirname(m)] = counts.get(os.path.dirname(m), 0) + 1
        for folder, count in counts.items():
            best = folder_units.get(folder)
            if best is None or count > best[0]:
                folder_units[folder] = (count, args, e["directory"])
    folder_flags = {folder: (args, directory) for folder, (_, args, directory) in folder_units.items()}
    jobs = [(f, a, d, False) for f, (a, d) in sorted(sources.items()) if f not in alone]
    for top in HEADER_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                path = os.path.join(dirpath, name)
                if not name.endswith(".h") or os.path.relpath(path, root) in HEADER_SKIP or path in covered:
                    continue
                # The flags of a file of the header's folder, else of the nearest folder above.
                folder = dirpath
                while folder.startswith(root) and folder not in folder_flags:
                    folder = os.path.dirname(folder)
                if folder in folder_flags:
                    args, directory = folder_flags[folder]
                    jobs.append((path, args, directory, True))
    return jobs


def check(job):
    path, args, directory, header = job
    cmd = list(args) + ["-fsyntax-only"]
    if header:
        cmd += ["-Wno-pragma-once-outside-header", "-x", "c++"]
    cmd.append(path)
    started = time.monotonic()
    run = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return path, run.returncode, run.stdout, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description="Every source file and header compiles on its own.")
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "test"))
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", choices=("headers", "sources"))
    parser.add_argument("--root", default=ROOT, help="the checkout whose headers are checked")
    parser.add_argument("--all", action="store_true",
                        help="also the files the build itself compiles alone (check without building)")
    parser.add_argument("--folders", nargs="+", metavar="FOLDER",
                        help="check only the source files under these folders of the checkout (e.g. source "
                             "Common); the headers are all checked, they cost little")
    options = parser.parse_args()
    database = os.path.join(options.build, "compile_commands.json")
    if not os.path.isfile(database):
        print(f"check-standalone: {database} is missing; configure the build folder first", file=sys.stderr)
        return 2
    with open(database, encoding="utf-8") as f:
        jobs = jobs_from(json.load(f), options.all, os.path.abspath(options.root))
    if options.only:
        jobs = [j for j in jobs if j[3] == (options.only == "headers")]
    if options.folders:
        roots = [os.path.join(os.path.abspath(options.root), f.rstrip("/")) + os.sep for f in options.folders]
        jobs = [j for j in jobs if j[3] or any(j[0].startswith(r) for r in roots)]
    started = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for path, code, output, _ in pool.map(check, jobs):
            if code != 0:
                failed.append(path)
                shown = "\n".join(output.splitlines()[:12])
                print(f"--- {os.path.relpath(path, options.root)} does not compile on its own:\n{shown}", flush=True)
    headers = sum(1 for j in jobs if j[3])
    print(f"check-standalone: {len(jobs) - headers} sources and {headers} headers, {len(failed)} failed, "
          f"{time.monotonic() - started:.0f} s on {options.jobs} jobs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
