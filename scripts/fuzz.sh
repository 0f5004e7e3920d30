#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for the
# given number of seconds (default 60) on top of its seed corpus in fuzz/corpus/<target>.
# Prints one line per target: executions, crashes, peak RSS. Exits non-zero when any target
# crashed, leaked, timed out or went beyond the memory cap; the input that did it is kept in
# build/fuzz/artifacts/<target>/ and the target's log in build/fuzz/logs/<target>.log.
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DWEXLO_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build" --parallel "$jobs" --target fuzz_all make_seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/logs"
failed=0
for t in "${targets[@]}"; do
    seeds="fuzz/corpus/$t"
    work="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts" "$seeds"
    log="$build/logs/$t.log"
    rc=0
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1 || rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
    crashes=$(find "$artifacts" -type f | wc -l)
    [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ] && crashes=1
    rate=""
    if [ -n "$execs" ] && [ "$seconds" -gt 0 ]; then rate=" ($((execs / seconds))/s)"; fi
    printf 'fuzz %-12s executions %s%s, crashes %s, peak RSS %s MB\n' "$t" "${execs:-?}" "$rate" "$crashes" "${rss:-?}"
    if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        failed=1
        echo "  see $log and $artifacts/"
        grep -m3 -E "ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error" "$log" | sed 's/^/  /' || true
    fi
done
exit "$failed"
