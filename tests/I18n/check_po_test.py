#!/usr/bin/env python3
"""Tests of scripts/check-po.py on the small catalogues of tests/I18n/data (no display)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECKER = os.path.join(ROOT, "scripts", "check-po.py")
UPDATER = os.path.join(ROOT, "scripts", "update-po.sh")


def run_checker(po_dir):
    result = subprocess.run([sys.executable, CHECKER, "--po-dir", po_dir], capture_output=True, text=True)
    if result.returncode == 77:
        raise unittest.SkipTest(result.stderr.strip())
    return result.returncode, result.stdout.splitlines()


class CheckPo(unittest.TestCase):
    def test_good_catalogues_pass(self):
        # Plurals, CJK mnemonics "(&F)", "&&", accelerators, tabs of a text of several lines
        # (translated around them), directives, filters, allow-listed
        # and letterless texts that stay as they are.
        code, lines = run_checker(os.path.join(HERE, "data", "good"))
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)

    def test_every_rule_is_caught(self):
        code, lines = run_checker(os.path.join(HERE, "data", "bad"))
        self.assertEqual(code, 1)
        found = {tuple(line.split(": ", 2)[:2]) + (line.split(": ", 2)[2].split(" -> ")[0],) for line in lines}
        expected = {
            ("cs_CZ.po", "msgfmt --check"),
            ("cs_CZ.po", "printf directives", "'%d files'"),
            ("de_DE.po", "mnemonic count", "'&File'"),
            ("de_DE.po", "mnemonic count", "'&Edit'"),
            ("de_DE.po", "literal &&", "'Save && close'"),
            ("de_DE.po", "text after tab", "'&Open\\tCtrl+O'"),
            ("de_DE.po", "text after tab", "'Close'"),
            ("de_DE.po", "tab count", "'Shape data\\nPoint:\\tx\\ty'"),
            ("de_DE.po", "printf directives", "'%d of %s'"),
            ("de_DE.po", "printf directives", "'Progress %.3g'"),
            ("de_DE.po", "printf directives", "'%d images'"),
            ("de_DE.po", "leading/trailing blanks", "'Failed to open: '"),
            ("de_DE.po", "line ends", "'First\\nSecond'"),
            ("de_DE.po", "file filter patterns", "'Float image (*.flt)|*.flt|All files (*)|*'"),
            ("de_DE.po", "untranslated", "'Volume'"),
            ("de_DE.po", "fuzzy", "'Threshold'"),
            ("de_DE.po", "identical to English", "'Mesh'"),
            ("en_GB.po", "unknown language", "not one of the 20 catalogue languages"),
            ("zh_CN.po", "mnemonic form (&X)", "'&File'"),
            ("zh_CN.po", "mnemonic form (&X)", "'&Open'"),
        }
        for item in expected:
            with self.subTest(item=item):
                self.assertTrue(any(f[:len(item)] == item for f in found), "\n".join(lines))
        # Nothing beyond the planted faults (the "&&" made "&" also changes the mnemonic count).
        self.assertEqual(len(lines), len(expected) + 1, "\n".join(lines))

    def test_template_must_match_a_fresh_extraction(self):
        with tempfile.TemporaryDirectory() as po_dir:
            subprocess.run([UPDATER, po_dir], check=True, stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(HERE, "data", "good", "identical-allowed.txt"), po_dir)
            code, lines = run_checker(po_dir)
            self.assertEqual((code, lines), (0, []))

            # A catalogue that lacks the template's entries has them untranslated.
            shutil.copy(os.path.join(HERE, "data", "good", "de_DE.po"), po_dir)
            code, lines = run_checker(po_dir)
            self.assertEqual(code, 1)
            self.assertTrue(any(l.startswith("de_DE.po: untranslated: 'Select a language'") for l in lines))
            os.remove(os.path.join(po_dir, "de_DE.po"))

            # A template that lost an entry is out of date.
            pot = os.path.join(po_dir, "XA.pot")
            with open(pot, encoding="utf-8") as f:
                text = f.read()
            with open(pot, "w", encoding="utf-8") as f:
                f.write(text.replace('msgid "Select a language"\nmsgstr ""\n', ""))
            code, lines = run_checker(po_dir)
            self.assertEqual(code, 1)
            self.assertEqual(lines, ["XA.pot: out of date: differs from a fresh extraction (run scripts/update-po.sh)"])


if __name__ == "__main__":
    unittest.main()
