#!/usr/bin/env python3
"""Lists file-local names that two .cpp files of one unity-built target share.

With WEXLO_UNITY on, the files of a library area (Common/<Area>/) or of a test program
(tests/<Folder>/) are compiled in batches, one translation unit per batch. File-local names
(anonymous namespaces, static functions, namespace-scope constants, macros) of the files of one
batch then meet: equal ones fail to compile, and functions of one name with different
parameters silently become overloads of each other, so a call may pick the other file's helper.
A file-local name equal to a name that a header of another file of the target declares is
listed too: in one batch the other file's header (or its `using namespace`) brings that name
beside the helper, and a call may again pick the other one.
Give every such name a file-specific name. Aliases of one and the same type are harmless and
not listed.

The program's library (source/, every .cpp below it but Main.cpp) is one unity-built target too.

Usage: scripts/unity-names.py [folder ...]   (default: every Common/* and tests/* folder, and source)
Needs universal-ctags. Exits 1 when it lists anything.
"""
import collections
import glob
import json
import os
import re
import subprocess
import sys

# Files that define these keep their own translation unit (cmake/Wexlo.cmake, wexlo_unity).
FEATURE_MACROS = {"GL_GLEXT_PROTOTYPES", "EGL_EGLEXT_PROTOTYPES", "_GNU_SOURCE", "_USE_MATH_DEFINES",
                  "_FILE_OFFSET_BITS"}
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def header_names(headers):
    """Names declared at namespace scope in the given headers: name -> headers."""
    names = collections.defaultdict(set)
    if not headers:
        return names
    out = subprocess.run(
        ["ctags", "--output-format=json", "--language-force=C++", "--fields=+ZK", "--kinds-C++=+p",
         "-o", "-"] + sorted(headers), capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        e = json.loads(line)
        if e.get("_type") == "tag" and e.get("scopeKind") in (None, "namespace") and \
                e.get("kind") in ("function", "prototype", "variable", "struct", "class"):
            names[e["name"]].add(os.path.relpath(e["path"], ROOT))
    return names


_included = {}


def included(path):
    """The project headers a file includes, directly or through other headers."""
    if path in _included:
        return _included[path]
    _included[path] = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = set()
    for name in re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', text, re.M):
        for base in (os.path.join(ROOT, "Common"), os.path.join(ROOT, "tests"), os.path.dirname(path)):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.exists(candidate):
                found.add(candidate)
                break
    result = set(found)
    for header in found:
        result |= included(header)
    _included[path] = result
    return result


def local_names(path):
    out = subprocess.run(
        ["ctags", "--output-format=json", "--language-force=C++", "--fields=+ZKSE",
         "--fields-C++=+{properties}", "-o", "-", path],
        capture_output=True, text=True, check=True).stdout
    names = collections.defaultdict(set)
    entries = [json.loads(line) for line in out.splitlines()]
    # Enumerators of a plain (unscoped) enum of an anonymous namespace are file-local names too.
    plain_enums = {e["scope"] + "::" + e["name"] if e.get("scope") else e["name"] for e in entries
                   if e.get("_type") == "tag" and e.get("kind") == "enum"
                   and not re.search(r"\benum\s+(class|struct)\b", e.get("pattern", ""))}
    for e in entries:
        if e.get("_type") != "tag" or e["name"].startswith("__anon"):
            continue
        kind, name = e.get("kind"), e["name"]
        if kind == "enumerator" and e.get("scope") in plain_enums and e["scope"].startswith("__anon"):
            names[name].add("enumerator")
            continue
        scope, scope_kind = e.get("scope"), e.get("scopeKind")
        pattern = e.get("pattern", "")
        if kind == "macro":
            if name not in FEATURE_MACROS:
                names[name].add("macro")
            continue
        if kind in ("member", "enumerator", "parameter", "local", "prototype"):
            continue
        in_anon = bool(scope) and scope_kind == "namespace" and scope.split("::")[-1].startswith("__anon")
        at_namespace = not scope or scope_kind == "namespace"
        local = in_anon
        if not scope and "static" in e.get("properties", ""):
            local = True
        if at_namespace and kind == "variable" and re.search(r"\bconst(expr)?\b", pattern) \
                and "extern" not in pattern:
            local = True
        if local:
            detail = e.get("signature", "")
            if kind == "typedef":
                detail = re.sub(r"\s+", " ", pattern)  # one alias of one type may repeat
            names[name].add(kind + detail)
    return names


def main(folders):
    if not folders:
        folders = sorted(glob.glob(os.path.join(ROOT, "Common", "*"))) + \
                  sorted(glob.glob(os.path.join(ROOT, "tests", "*"))) + [os.path.join(ROOT, "source")]
    found = 0
    for folder in folders:
        if os.path.abspath(folder) == os.path.join(ROOT, "source"):
            files = sorted(f for f in glob.glob(os.path.join(folder, "**", "*.cpp"), recursive=True)
                           if os.path.basename(f) != "Main.cpp")
        else:
            files = sorted(glob.glob(os.path.join(folder, "*.cpp")))
        where = collections.defaultdict(list)
        for f in files:
            for name, kinds in local_names(f).items():
                where[name].append((os.path.relpath(f, ROOT), kinds))
        reach = set()
        for f in files:
            reach |= included(f)
        declared = header_names(reach)
        for name, uses in sorted(where.items()):
            if len(uses) == 1 and name in declared:
                f = uses[0][0]
                others = [h for h in sorted(declared[name])
                          if any(os.path.join(ROOT, h) in included(o) for o in files
                                 if os.path.relpath(o, ROOT) != f)]
                if others and not all(k == "macro" or k.startswith("typedef") for k in uses[0][1]):
                    found += 1
                    print(f"{os.path.relpath(folder, ROOT)}: {name} in {f}, also declared in " + ", ".join(others))
                continue
            if len(uses) < 2 or name == "TEST" or name.startswith("TEST_"):
                continue
            kinds = set().union(*(k for _, k in uses))
            if all(k.startswith("typedef") for k in kinds) and len(kinds) == 1:
                continue
            found += 1
            print(f"{os.path.relpath(folder, ROOT)}: {name} in " + ", ".join(f for f, _ in uses))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
