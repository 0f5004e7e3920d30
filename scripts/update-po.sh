#!/usr/bin/env bash
# Extracts the user-interface texts of source/ and Common/ into the catalogue template XA.pot
# and merges it into every language's catalogue.
#   scripts/update-po.sh            writes po/XA.pot and merges it into each po/<language>.po
#   scripts/update-po.sh <folder>   writes <folder>/XA.pot (and merges into the .po files there)
# Message identifiers are the English texts marked with _(), wxGetTranslation(), wxTRANSLATE(),
# wxPLURAL(), wxGETTEXT_IN_CONTEXT(), wxTRANSLATE_IN_CONTEXT() and the library's QOR_UI_TEXT() and
# QOR_UI_TEXT_IN_CONTEXT(); a comment starting "TRANSLATORS:" right before a text goes with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/po}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

languages=(zh_CN zh_TW cs_CZ da_DK nl_NL fr_FR de_DE el_GR he_IL it_IT ja_JP lt_LT ms_MY
           pl_PL pt_PT pt_BR ru_RU sk_SK sl_SI es_ES)

cd "$root"
files="$(mktemp)"
trap 'rm -f "$files"' EXIT
# Sorted in the C locale, so every machine extracts in the same order.
find source Common -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort >"$files"

# Locations name the file only: line numbers would change the template at every edit.
xgettext --from-code=UTF-8 --language=C++ \
    --keyword=_ --keyword=wxGetTranslation --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2 \
    --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 \
    --keyword=QOR_UI_TEXT --keyword=QOR_UI_TEXT_IN_CONTEXT:1c,2 \
    --add-comments=TRANSLATORS: --add-location=file --package-name=Wexlo \
    --output="$out/XA.pot.new" --files-from="$files"
# The template is UTF-8 whatever its texts hold.
sed -i 's/charset=CHARSET/charset=UTF-8/' "$out/XA.pot.new"
mv "$out/XA.pot.new" "$out/XA.pot"
echo "update-po: $(grep -c '^msgid ' "$out/XA.pot") entries (header included) in $out/XA.pot"

for language in "${languages[@]}"; do
    po="$out/$language.po"
    [ -f "$po" ] || continue
    msgmerge --quiet --update --backup=none --add-location=file "$po" "$out/XA.pot"
    echo "update-po: merged $po"
done
