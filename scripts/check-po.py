#!/usr/bin/env python3
"""Checks the translation catalogues of po/ (or of the folder given with --po-dir).

Every <language>.po must compile with msgfmt --check, translate every entry of XA.pot (none
untranslated, none fuzzy) and keep, in every translation:
  - the mnemonics: as many single "&" as the English text (Chinese and Japanese put a letter of
    the English label in parentheses after the text, "(&F)"), and as many literal "&&";
  - the text after a tab (the accelerator) unchanged in a one-line text, the number of tabs in a
    text of several lines;
  - every printf directive, in the same order;
  - the leading and trailing blanks and the number of line ends;
  - the "|*.ext" patterns of file-dialog filters unchanged;
and differ from the English text unless the text has no letters or is allowed for the language
in identical-allowed.txt (lines "<language> <text>", "*" for every language, C escapes).
When XA.pot exists it must equal a fresh extraction (scripts/update-po.sh).
Prints one line per finding, "<file>: <rule>: <text>", and exits 1 when there is any.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

try:
    import polib
except ImportError:
    print("check-po: python3-polib is missing (scripts/install-deps.sh installs it)", file=sys.stderr)
    sys.exit(77)

LANGUAGES = ["zh_CN", "zh_TW", "cs_CZ", "da_DK", "nl_NL", "fr_FR", "de_DE", "el_GR", "he_IL", "it_IT",
             "ja_JP", "lt_LT", "ms_MY", "pl_PL", "pt_PT", "pt_BR", "ru_RU", "sk_SK", "sl_SI", "es_ES"]
# Languages whose labels carry the mnemonic as the Latin letter in parentheses: "文件(&F)".
PARENTHESISED_MNEMONIC = {"zh_CN", "zh_TW", "ja_JP"}

DIRECTIVE = re.compile(r"%(?:\d+\$)?[-+ #0']*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|q|j|z|t)?"
                       r"[diouxXeEfFgGaAcCsSpn%]")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def mnemonics(text):
    """The letters that follow a single "&", and the count of literal "&&"."""
    letters, literal, i = [], 0, 0
    while i < len(text):
        if text[i] == "&":
            if i + 1 < len(text) and text[i + 1] == "&":
                literal += 1
                i += 2
                continue
            letters.append(text[i + 1] if i + 1 < len(text) else "")
        i += 1
    return letters, literal


def label_part(text):
    return text.split("\t", 1)[0]


def filter_patterns(text):
    """The patterns of a file-dialog filter "Description|*.ext|...", or None for other texts."""
    parts = text.split("|")
    if len(parts) < 2 or len(parts) % 2 or not all("*" in p for p in parts[1::2]):
        return None
    return parts[1::2]


def edge_blanks(text):
    stripped = text.strip(" ")
    if not stripped:
        return (len(text), 0)
    return (len(text) - len(text.lstrip(" ")), len(text) - len(text.rstrip(" ")))


def check_pair(language, english, translated, c_format):
    """The rules one translation breaks, as a list of rule names."""
    broken = []
    english_letters, english_literal = mnemonics(label_part(english))
    letters, literal = mnemonics(label_part(translated))
    if len(english_letters) != len(letters):
        broken.append("mnemonic count")
    elif english_letters and language in PARENTHESISED_MNEMONIC:
        # The letter is one of the English label's, not necessarily its mnemonic: where two
        # English labels of one menu share a letter, the translation takes another of the word.
        label = label_part(translated).rstrip(" .:…")
        form = re.search(r"\(&([A-Za-z0-9])\)$", label)
        if not form or form.group(1).lower() not in label_part(english).lower():
            broken.append("mnemonic form (&X)")
    if english_literal != literal:
        broken.append("literal &&")
    if "\n" in english:
        # A text of several lines is no menu label: its tabs lay out columns, their count stays.
        if english.count("\t") != translated.count("\t"):
            broken.append("tab count")
    elif ("\t" in english) != ("\t" in translated) or (
            "\t" in english and english.split("\t", 1)[1] != translated.split("\t", 1)[1]):
        broken.append("text after tab")
    if c_format and DIRECTIVE.findall(english) != DIRECTIVE.findall(translated):
        broken.append("printf directives")
    if edge_blanks(english) != edge_blanks(translated):
        broken.append("leading/trailing blanks")
    if english.count("\n") != translated.count("\n"):
        broken.append("line ends")
    patterns = filter_patterns(english)
    if patterns is not None and filter_patterns(translated) != patterns:
        broken.append("file filter patterns")
    return broken


def unescape(text):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(m.group(1), m.group(0)), text)


def read_allowed(path):
    allowed = {}
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            language, _, text = line.partition(" ")
            allowed.setdefault(language, set()).add(unescape(text))
    return allowed


def check_po(path, language, template, allowed):
    findings = []
    name = os.path.basename(path)
    result = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path], capture_output=True, text=True)
    if result.returncode != 0:
        first = result.stderr.strip().splitlines()[0] if result.stderr.strip() else "failed"
        findings.append(f"{name}: msgfmt --check: {first}")
    catalogue = polib.pofile(path)
    present = {(e.msgctxt, e.msgid) for e in catalogue if not e.obsolete}
    if template is not None:
        for entry in template:
            if (entry.msgctxt, entry.msgid) not in present:
                findings.append(f"{name}: untranslated: {entry.msgid!r} (missing, run scripts/update-po.sh)")
    permitted = allowed.get(language, set()) | allowed.get("*", set())
    for entry in catalogue:
        if entry.obsolete or not entry.msgid:
            continue
        if "fuzzy" in entry.flags:
            findings.append(f"{name}: fuzzy: {entry.msgid!r}")
        c_format = "no-c-format" not in entry.flags
        if entry.msgid_plural:
            pairs = [(entry.msgid if int(k) == 0 else entry.msgid_plural, v)
                     for k, v in sorted(entry.msgstr_plural.items(), key=lambda kv: int(kv[0]))]
        else:
            pairs = [(entry.msgid, entry.msgstr)]
        if any(not translated for _, translated in pairs):
            findings.append(f"{name}: untranslated: {entry.msgid!r}")
            continue
        for english, translated in pairs:
            for rule in check_pair(language, english, translated, c_format):
                findings.append(f"{name}: {rule}: {english!r} -> {translated!r}")
            if (translated == english and re.search(r"[^\W\d_]", DIRECTIVE.sub("", english))
                    and english not in permitted):
                findings.append(f"{name}: identical to English: {english!r}")
    return findings


def check_template(po_dir):
    """XA.pot against a fresh extraction, the creation date aside."""
    committed = os.path.join(po_dir, "XA.pot")
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([os.path.join(ROOT, "scripts", "update-po.sh"), scratch], check=True,
                       stdout=subprocess.DEVNULL)

        def body(path):
            with open(path, encoding="utf-8") as f:
                return [line for line in f if not line.startswith('"POT-Creation-Date:')]

        if body(committed) != body(os.path.join(scratch, "XA.pot")):
            return ["XA.pot: out of date: differs from a fresh extraction (run scripts/update-po.sh)"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--po-dir", default=os.path.join(ROOT, "po"))
    args = parser.parse_args()
    po_dir = args.po_dir
    findings = []
    template_path = os.path.join(po_dir, "XA.pot")
    template = None
    if os.path.exists(template_path):
        findings += check_template(po_dir)
        template = [e for e in polib.pofile(template_path) if e.msgid and not e.obsolete]
    allowed = read_allowed(os.path.join(po_dir, "identical-allowed.txt"))
    for file in sorted(os.listdir(po_dir)):
        if not file.endswith(".po"):
            continue
        language = file[:-3]
        if language not in LANGUAGES:
            findings.append(f"{file}: unknown language: not one of the 20 catalogue languages")
            continue
        findings += check_po(os.path.join(po_dir, file), language, template, allowed)
    for line in findings:
        print(line)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
