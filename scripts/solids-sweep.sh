#!/usr/bin/env bash
# Runs the solids sweep (tests/Solids) over its large table: every generator that writes a
# printable solid over larger photos, more meshes and more range ends than the CI table, each
# written part audited exactly. Prints each family's figures and their totals; exits non-zero
# when a part failed (known faults are counted apart and do not fail).
# Usage: scripts/solids-sweep.sh [build-dir]   (default build/dev, configured with WEXLO_TESTS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/dev}
cmake --build "$build" --target test_Solids -j3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
WEXLO_SOLIDS=large "$build/tests/Solids/test_Solids" --gtest_brief=1 2>&1 | tee "$log" || status=$?
echo
grep '^\[ known  \]' "$log" || true
grep '^\[ Solids \]' "$log" | awk '
    { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+$/) v[$(i + 1)] += $i; print }
    END { printf "[ Solids ] total: %d cases, %d parts audited, %d failures, %d known, %d refused, %d unwritten, %d sheet parts\n",
                 v["cases,"], v["parts"], v["failures,"], v["known,"], v["refused,"], v["unwritten,"], v["sheet"] }'
exit $status
