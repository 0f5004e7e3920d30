#!/usr/bin/env python3
"""Names the command ids of the VY and NEB windows.

Builds the id -> name map from each window's command table (a handler used for one id gives its
stem, OnToolBodyFan -> ToolBodyFan; ids sharing a handler add the words of their menu label),
writes the id enum beside the table, and replaces the literal ids in the menu rows, the table's
id fields, id comparisons and cases, `const int id = N;` and the tests' MenuCommand/Run calls.
Re-running it on a converted tree changes nothing.

  scripts/name-command-ids.py vy|neb [--write]   # prints the counts; --write converts
  scripts/name-command-ids.py vy|neb --list      # the numbers left that equal an id, to read through
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

WINDOWS = {
    'vy': {
        'enum': 'EVYCmd',
        'header': 'source/VY/VYCommandIds.h',
        'include': 'VY/VYCommandIds.h',
        'texts': 'source/VY/VYTexts.cpp',
        'menus': 'source/VY/VYMenus.cpp',
        'table': 'source/VY/VYCommands.cpp',
        'table_re': r'VY_CMD\((\d+), (\d+), (\w+)\)',
        'comment': "// The command ids of the VY window: menu items, tools, accelerators and posted commands.",
        'dirs': ['source/VY', 'tests/VY', 'tests/VYBatch', 'tests/VYMetro', 'tests/VYTool3',
                 'tests/VYToolGeom', 'tests/VYNest'],
        'marker': '"VY/',
        'old_enum': ('source/VY/VYFrame.h', 'EVYCommand'),
        'extra': {6184: 'ToolMenuFirst', 6372: 'ToolMenuLast', 6373: 'ThreeDMenuFirst', 6402: 'ThreeDMenuLast'},
    },
    'neb': {
        'enum': 'ENebCmd',
        'header': 'source/Neb/NebCommandIds.h',
        'include': 'Neb/NebCommandIds.h',
        'texts': 'source/Neb/NebTexts.cpp',
        'menus': 'source/Neb/NebMenus.cpp',
        'table': 'source/Neb/NebMenus.cpp',
        'table_re': r'\{ENebEvent::(?:Menu|Scroll\w+), (\d+), (\d+), "(\w+)"\}',
        'comment': "// The command ids of the NEB window: menu items, tools, accelerators and the object slider.",
        'dirs': ['source/Neb', 'tests/Neb'],
        'marker': '"Neb/',
        'old_enum': ('source/Neb/NEBFrame.h', 'ENebCommand'),
        'extra': {},
    },
}
# The toolkit's stock ids the windows share; their handlers cover several at once.
STOCK_NAMES = {5135: 'ViewZoom100', 5136: 'ViewZoomFit', 5137: 'ViewZoomIn', 5138: 'ViewZoomOut'}
SHARED_TEST_DIRS = ['tests/Shell', 'tests/Translations']

ID = r'[56]\d{3}'
IDVAR = r'(?:\bid|\bnId|\bcmd|\bcommand|\bevent\.GetId\(\))'
MENU_ROW = re.compile(r'(\{EMenuRow::\w+, \d+, )(' + ID + r'|\w+::\w+)\}')


def read(path):
    with open(os.path.join(ROOT, path), encoding='utf-8') as f:
        return f.read()


def write(path, text):
    with open(os.path.join(ROOT, path), 'w', encoding='utf-8') as f:
        f.write(text)


def label_words(label):
    label = label.split('\\t')[0].replace('&', '')
    label = re.sub(r'\([^)]*\*\.[^)]*\)', '', label)  # a file pattern: (*.nbd, *.nbs)
    # "Img1 / Img2" divides; "Show / Hide" offers two states.
    label = re.sub(r'(\w*\d) / (\w*\d)', r'\1 Over \2', label).replace(' / ', ' Or ')
    for sign, word in ((' - ', ' Minus '), ('+', ' Plus '), ('*', ' Times '), (':', ' To ')):
        label = label.replace(sign, word)
    words = re.findall(r'[A-Za-z0-9]+', label)
    return ''.join(w[0].upper() + w[1:] for w in words)


def handler_stem(handler):
    stem = handler[2:] if handler.startswith('On') else handler
    return 'ThreeD' + stem[2:] if stem.startswith('3d') else stem


def join_label(stem, words):
    # The label often repeats the handler's last word: ToolFilterMean + "Mean with weight".
    first = re.match(r'[A-Z0-9][a-z0-9]*', words)
    if first and stem.endswith(first.group(0)):
        words = words[len(first.group(0)):]
    return stem + words


def build_map(win):
    texts = {int(n): s for n, s in re.findall(
        r'/\*\s*(\d+)\s*\*/\s*(?:wxTRANSLATE\(|QOR_UI_TEXT\(|QOR_UI_TEXT_IN_CONTEXT\("[^"]*",\s*)'
        r'"((?:[^"\\]|\\.)*)"', read(win['texts']))}
    menu_text = {}
    for text, ident in re.findall(r'\{EMenuRow::(?:Item|Check|Radio), (\d+), (\d+)[,}]', read(win['menus'])):
        menu_text.setdefault(int(ident), int(text))
    table = read(win['table'])
    if win['enum'] == 'EVYCmd':
        table = table[:table.index('kVYUpdates[]')]
    rows = [(int(a), int(b), h) for a, b, h in re.findall(win['table_re'], table)]
    if not rows:  # already converted: the map comes from the enum
        return existing_map(win)
    ids_of = {}
    for first, last, handler in rows:
        ids_of.setdefault(handler, set()).update(range(first, last + 1))
    names = {}
    for first, last, handler in rows:
        stem = handler_stem(handler)
        shared = len(ids_of[handler]) > 1
        for i in range(first, last + 1):
            if i in names:
                continue
            if not shared:
                names[i] = stem
            elif i in menu_text and label_words(texts.get(menu_text[i], '')):
                names[i] = join_label(stem, label_words(texts[menu_text[i]]))
            else:
                names[i] = stem + (str(i - first) if last != first else '')
    names.update(STOCK_NAMES)
    names.update(win['extra'])  # bounds of the id blocks an update rule covers
    for i, t in menu_text.items():  # menu items without a handler
        if i not in names and label_words(texts.get(t, '')):
            names[i] = 'Menu' + label_words(texts[t])
    # Two ids on one name keep it apart by their number in the range.
    seen = {}
    for i in sorted(names):
        seen.setdefault(names[i], []).append(i)
    for name, ids in seen.items():
        if len(ids) > 1:
            for k, i in enumerate(ids):
                names[i] = name + str(k + 1)
    return names


def existing_map(win):
    text = read(win['header'])
    return {int(v): n for n, v in re.findall(r'^\s*(\w+) = (\d+),', text, re.M)}


def write_header(win, names):
    lines = ['#pragma once', '', win['comment'],
             '// One name per number; the menus, the command table, the handlers and the tests use the names.',
             'namespace ' + win['enum'] + ' {', 'enum : int {']
    for i in sorted(names):
        lines.append('    %s = %d,' % (names[i], i))
    lines += ['};', '}  // namespace ' + win['enum'], '']
    write(win['header'], '\n'.join(lines))


def files_of(win):
    out = []
    for d in win['dirs']:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                if f.endswith(('.cpp', '.h')):
                    out.append(os.path.relpath(os.path.join(base, f), ROOT))
    for d in SHARED_TEST_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                p = os.path.relpath(os.path.join(base, f), ROOT)
                t = read(p)
                others = [w['marker'] for w in WINDOWS.values() if w is not win]
                if '#include ' + win['marker'] in t and not any('#include ' + m in t for m in others):
                    out.append(p)
    return sorted(p for p in out if p != win['header'] and 'Texts.cpp' not in p)


def convert(text, path, win, names):
    """Returns the converted text and the number of literals replaced."""
    enum = win['enum']
    count = [0]

    def nm(num):
        n = int(num)
        if n not in names:
            return None
        count[0] += 1
        return enum + '::' + names[n]

    def sub(pattern, repl_groups, text):
        def repl(m):
            parts = repl_groups(m)
            return parts if parts is not None else m.group(0)
        return re.sub(pattern, repl, text)

    def num_group(prefix_g, num_g, suffix_g):
        def f(m):
            r = nm(m.group(num_g))
            if r is None:
                return None
            return (m.group(prefix_g) if prefix_g else '') + r + (m.group(suffix_g) if suffix_g else '')
        return f

    if path == win['menus']:
        text = sub(r'(\{EMenuRow::\w+, \d+, )(' + ID + r')([,}])', num_group(1, 2, 3), text)
    if path == win['table']:
        if enum == 'EVYCmd':
            text = sub(r'(VY_CMD\()(' + ID + r')(, )(' + ID + r')(, \w+\))',
                       lambda m: (m.group(1) + (nm(m.group(2)) or m.group(2)) + m.group(3) +
                                  (nm(m.group(4)) or m.group(4)) + m.group(5)), text)
        else:
            text = sub(r'(\{ENebEvent::\w+, )(' + ID + r')(, )(' + ID + r')(, "\w+"\})',
                       lambda m: (m.group(1) + (nm(m.group(2)) or m.group(2)) + m.group(3) +
                                  (nm(m.group(4)) or m.group(4)) + m.group(5)), text)
    # id OP N and N OP id
    text = sub(r'(' + IDVAR + r'\s*(?:==|!=|<=|>=|<|>)\s*)(' + ID + r')\b', num_group(1, 2, None), text)
    text = sub(r'\b(' + ID + r')(\s*(?:==|!=|<=|>=|<|>)\s*' + IDVAR + r')', num_group(None, 1, 2), text)
    # case N: inside a switch on the id
    out = []
    pos = 0
    for m in re.finditer(r'\bcase (' + ID + r'):', text):
        sw = list(re.finditer(r'switch \(([^{]*)\)\s*\{', text[:m.start()]))
        if sw and re.fullmatch(r'\s*' + IDVAR + r'\s*', sw[-1].group(1)):
            r = nm(m.group(1))
            if r:
                out.append(text[pos:m.start()] + 'case ' + r + ':')
                pos = m.end()
    out.append(text[pos:])
    text = ''.join(out)
    text = sub(r'(\bconst int (?:id|nId|cmd|command) = )(' + ID + r')(;)', num_group(1, 2, 3), text)
    if path.startswith('tests/'):
        text = sub(r'(\b(?:MenuCommand|Command|Run)\([^,()]+, (?:&\w+::\w+, )?)(' + ID + r')\b', num_group(1, 2, None), text)
    return text, count[0]


def add_include(text, include):
    if '#include "' + include + '"' in text:
        return text
    lines = text.split('\n')
    incl = [k for k, l in enumerate(lines) if l.startswith('#include "')]
    line = '#include "' + include + '"'
    if not incl:
        k = next(k for k, l in enumerate(lines) if l.startswith('#pragma once'))
        lines.insert(k + 1, line)
        return '\n'.join(lines)
    same = [k for k in incl if lines[k].startswith('#include "' + include.split('/')[0] + '/')]
    block = same or incl
    k = block[-1] + 1
    for j in block:
        if lines[j] > line:
            k = j
            break
    lines.insert(k, line)
    return '\n'.join(lines)


def all_sources():
    out = []
    for d in ('source', 'tests', 'bench', 'fuzz'):
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                if f.endswith(('.cpp', '.h')):
                    out.append(os.path.relpath(os.path.join(base, f), ROOT))
    return sorted(out)


OLD_ENUM = r'\n(?://[^\n]*\n)*enum %s \{\n(.*?)\n\};\n'


def replace_old_enum(win, names):
    """The old ID_* names become the enum's names; their enum goes."""
    path, enum_name = win['old_enum']
    text = read(path)
    m = re.search(OLD_ENUM % enum_name, text, re.S)
    if not m:
        return 0
    old = {n: int(v) for n, v in re.findall(r'(\w+) = (\d+)', m.group(1))}
    write(path, text[:m.start()] + text[m.end() - 1:])
    count = 0
    for p in all_sources():
        t = read(p)
        u = t
        for n, v in old.items():
            u, k = re.subn(r'\b%s\b' % n, win['enum'] + '::' + names[v], u)
            count += k
        if u != t:
            write(p, u)
    return count


def fix_includes(win):
    for p in all_sources():
        if p == win['header']:
            continue
        t = read(p)
        if win['enum'] + '::' in t and '#include "' + win['include'] + '"' not in t:
            write(p, add_include(t, win['include']))


def count_literals(win, names, files):
    """Literal command ids outside the menu and command tables: in the contexts the script
    converts, and any number in the window's files that equals a command id (an upper bound:
    sizes and counts that happen to equal an id count too)."""
    ctx = 0
    anywhere = 0
    for p in files:
        if p in (win['menus'], win['table']):
            continue
        t = read(p)
        ctx += convert(t, p, win, names)[1]
        anywhere += sum(1 for m in re.finditer(r'\b(' + ID + r')\b', t) if int(m.group(1)) in names)
    return ctx, anywhere


def list_literals(names, files):
    """Prints every number in the window's files that equals a command id, one per line, so that
    what remains after --write can be read through: sizes, times and counts that are no ids."""
    for p in files:
        for k, line in enumerate(read(p).split('\n'), 1):
            for m in re.finditer(r'\b(' + ID + r')\b', line):
                if int(m.group(1)) in names:
                    print('%s:%d: %s' % (p, k, line.strip()))


def main():
    win = WINDOWS[sys.argv[1]]
    names = build_map(win)
    files = files_of(win)
    before = count_literals(win, names, files)
    print('%s: %d names; literal ids in converted contexts %d, anywhere in its files %d'
          % (win['enum'], len(names), before[0], before[1]))
    if '--list' in sys.argv:
        list_literals(names, files)
        return
    if '--write' not in sys.argv:
        for i in sorted(names):
            print(i, names[i])
        return
    write_header(win, names)
    for p in files:
        t = read(p)
        c, n = convert(t, p, win, names)
        if n:
            write(p, c)
    print('old names replaced: %d' % replace_old_enum(win, names))
    fix_includes(win)
    after = count_literals(win, names, files)
    print('after: converted contexts %d, anywhere %d' % after)


if __name__ == '__main__':
    main()
