#!/usr/bin/env bash
# Builds every fuzz target (libFuzzer, AddressSanitizer, UBSan) in the sanitizer build folder of
# test.sh, build/test (clang), and runs each for the given number of seconds (default 60) on top of
# its seed corpus in fuzz/corpus/<target>.
# Prints one line per target: executions, crashes, peak RSS. Exits non-zero when any target
# crashed, leaked, timed out or went beyond the memory cap; the input that did it is kept in
# build/test/artifacts/<target>/ and the target's log in build/test/logs/<target>.log.
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

./scripts/install-deps.sh

source scripts/build-env.sh
configure_sanitize >/dev/null
cmake --build "$sanitize_build" --parallel "$jobs" --target fuzz_all make_seeds
build=$sanitize_build

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/logs"

# The time one input may take: 5 s, far above every seed's (at most about 2 s on a loaded
# machine), so an input of several seconds fails the gate. Every face model input runs the face
# detector over a picture, about 3 s under the sanitizers, and keeps 10 s.
input_timeout() {
    case $1 in
        face_model) echo 10 ;;
        *) echo 5 ;;
    esac
}

# Runs one target and prints its line; its exit status says whether it failed. The targets run
# on one thread (fuzz/FuzzInput.cpp), so as many run at once as there are cores.
fuzz_one() {
    local t=$1
    local seeds="fuzz/corpus/$t" work="$build/corpus/$t" artifacts="$build/artifacts/$t"
    local log="$build/logs/$t.log" rc=0
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts" "$seeds"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout="$(input_timeout "$t")" \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1 || rc=$?
    local execs rss crashes rate=""
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
    crashes=$(find "$artifacts" -type f | wc -l)
    [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ] && crashes=1
    if [ -n "$execs" ] && [ "$seconds" -gt 0 ]; then rate=" ($((execs / seconds))/s)"; fi
    local report
    report=$(printf 'fuzz %-12s executions %s%s, crashes %s, peak RSS %s MB' "$t" "${execs:-?}" "$rate" "$crashes" "${rss:-?}")
    if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        report+=$'\n'"  see $log and $artifacts/"
        report+=$'\n'$(grep -m3 -E "ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error" "$log" | sed 's/^/  /' || true)
        echo "$report"
        return 1
    fi
    echo "$report"
}

failed=0
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz_one "$t" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
