#!/usr/bin/env bash
# Installs what is missing, builds the library, the program and the tests with AddressSanitizer
# and UBSan, and runs every test through ctest under a virtual display. Exits non-zero on any
# failure. The benchmarks, never run here, are compiled by run.sh's optimised build.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build/test

# The compiler cache stays in the user's own cache folder (ccache's default), outside the
# checkout, so every clone on this machine reuses what another compiled: paths are taken
# relative to the checkout and the build folder is not part of the key.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Sanitizer errors are fatal; leaks are reported as failures too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"

# -g1 (line tables only) is all the sanitizer stack traces need (function, file:line, inlined
# frames) and compiles and links far faster than full debug info.
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DWEXLO_SANITIZE=ON \
    -DWEXLO_UNITY=ON \
    -DWEXLO_BENCH=OFF
cmake --build "$build" --parallel "$jobs"

cd "$build"
log=Testing/Temporary/test-sh-run.log
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$jobs" --timeout 600 --output-log "$log" "$@" || status=$?
# LeakSanitizer's tracer sometimes crashes at exit after a test has passed (it never got to look
# for leaks); such tests, and only when they are all that failed, run once more.
if [ "$status" -ne 0 ] &&
    /usr/bin/env python3 ../../scripts/lsan-tracer-only.py "$log" Testing/Temporary/LastTestsFailed.log; then
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --timeout 600 --rerun-failed || status=$?
fi
exit "$status"
