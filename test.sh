#!/usr/bin/env bash
# Installs what is missing, builds the library, the program, the tests and the benchmarks with
# AddressSanitizer and UBSan, and runs every test through ctest under a virtual display. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -R Mesh).
#
#   ./test.sh --optimised [ctest arguments]
# instead builds, in run.sh's optimised build folder and with its flags, the test programs of the
# areas with fast paths (the SIMD, threaded and banded kernels that compile differently there),
# and runs those tests. CI runs both.
set -euo pipefail
cd "$(dirname "$0")"

mode=sanitize
if [ "${1:-}" = "--optimised" ]; then
    mode=optimised
    shift
fi

./scripts/install-deps.sh
source scripts/build-env.sh

# The test programs (ctest labels) of the areas whose kernels have fast paths (Foundation holds
# the row bands they run on) and of the device layers.
optimised_labels=(Foundation Filter Segment Volume Image Mesh Display Litho PhotoMagic FabMethods Platform)

if [ "$mode" = optimised ]; then
    build=$release_build
    configure_release >/dev/null
    targets=()
    for label in "${optimised_labels[@]}"; do targets+=("test_$label"); done
    cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
    label_regex="^($(IFS='|'; echo "${optimised_labels[*]}"))\$"
    set -- -L "$label_regex" "$@"
else
    build=$sanitize_build
    # Sanitizer errors are fatal; leaks are reported as failures too.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
    configure_sanitize >/dev/null
    cmake --build "$build" --parallel "$jobs"
fi

cd "$build"
log=Testing/Temporary/test-sh-run.log
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$jobs" --timeout 600 --output-log "$log" "$@" || status=$?
# LeakSanitizer's tracer sometimes crashes at exit after a test has passed (it never got to look
# for leaks); such tests, and only when they are all that failed, run once more.
if [ "$mode" = sanitize ] && [ "$status" -ne 0 ] &&
    /usr/bin/env python3 ../../scripts/lsan-tracer-only.py "$log" Testing/Temporary/LastTestsFailed.log; then
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --timeout 600 --rerun-failed || status=$?
fi
exit "$status"
