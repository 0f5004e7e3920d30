#!/usr/bin/env python3
"""Tests of scripts/check-standalone.py on a small tree made here: a unity batch whose second file
relies on what the first one included, and headers with and without what they use."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "check-standalone.py")
COMPILER = sys.argv[1] if len(sys.argv) > 1 else "c++"

FILES = {
    # Included first by first.cpp: the batch compiles it alone already.
    "Common/Area/First.h": "#pragma once\n#include <vector>\ninline std::vector<int> Ones() { return {1}; }\n",
    "Common/Area/first.cpp": '#include "Area/First.h"\n#include <string>\nint FirstSize() { return int(Ones().size()); }\n',
    # Uses std::string, which only first.cpp included: fine in the batch, not alone.
    "Common/Area/second.cpp": "int SecondSize() { return int(std::string(\"ab\").size()); }\n",
    # Complete on its own.
    "Common/Area/third.cpp": "#include <vector>\nint ThirdSize() { return int(std::vector<int>(3).size()); }\n",
    # A header nobody includes first: one complete, one relying on its includer.
    "Common/Area/Whole.h": "#pragma once\n#include <string>\ninline std::string Word() { return \"w\"; }\n",
    "Common/Area/Lacking.h": "#pragma once\ninline std::size_t Count(const std::vector<int>& v) { return v.size(); }\n",
}


class CheckStandalone(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="wexlo-standalone-")
        self.root = self.tmp.name
        for name, text in FILES.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        self.build = os.path.join(self.root, "build")
        unity = os.path.join(self.build, "Area.dir", "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        area = os.path.join(self.root, "Common", "Area")
        with open(unity, "w", encoding="utf-8") as f:
            for name in ("first.cpp", "second.cpp", "third.cpp"):
                f.write(f'#include "{os.path.join(area, name)}"\n\n')
        command = f"{COMPILER} -I{os.path.join(self.root, 'Common')} -std=c++20 -o unity_0.o -c {unity}"
        with open(os.path.join(self.build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": self.build, "command": command, "file": unity}], f)

    def tearDown(self):
        self.tmp.cleanup()

    def run_checker(self, *extra):
        run = subprocess.run([sys.executable, CHECKER, self.build, "--root", self.root, "-j", "2", *extra],
                             capture_output=True, text=True)
        failed = sorted(line.split()[1] for line in run.stdout.splitlines() if line.startswith("--- "))
        return run.returncode, failed, run.stdout.splitlines()[-1]

    def test_files_relying_on_their_batch_fail(self):
        code, failed, summary = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(failed, ["Common/Area/Lacking.h", "Common/Area/second.cpp"])
        # The first file of the batch and the header it includes first are left to the build.
        self.assertIn("2 sources and 2 headers, 2 failed", summary)

    def test_everything_and_the_folder_filter(self):
        code, failed, summary = self.run_checker("--all")
        self.assertEqual(code, 1)
        self.assertEqual(failed, ["Common/Area/Lacking.h", "Common/Area/second.cpp"])
        self.assertIn("3 sources and 3 headers, 2 failed", summary)
        # A folder filter leaves out other folders' sources, never a header.
        code, failed, summary = self.run_checker("--folders", "Elsewhere")
        self.assertEqual(code, 1)
        self.assertEqual(failed, ["Common/Area/Lacking.h"])
        self.assertIn("0 sources and 2 headers, 1 failed", summary)

    def test_a_missing_database_is_reported(self):
        run = subprocess.run([sys.executable, CHECKER, os.path.join(self.root, "none")], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("compile_commands.json is missing", run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
