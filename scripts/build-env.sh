# Sourced by run.sh, test.sh and scripts/fuzz.sh: the compiler cache settings and the two build
# configurations, written once so the scripts that share a build folder configure it alike.

# The compiler cache stays in the user's own cache folder (ccache's default), outside the
# checkout, so every clone on this machine reuses what another compiled: paths are taken
# relative to the checkout and the build folder is not part of the key.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs=$(nproc 2>/dev/null || echo 2)

# The optimised build users run (RelWithDebInfo, library areas at -O3), in unity batches. run.sh
# builds the program from it; test.sh --optimised builds and runs the test programs of the areas
# with fast paths in the same folder, with the same flags. Measure the benchmarks here.
# The test programs' own code, which the program does not contain, compiles at -O1 without debug
# information: it only drives the library.
release_build=build/release
configure_release() {
    cmake -S . -B "$release_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWEXLO_UNITY=ON \
        -DWEXLO_TEST_OPTIMISATION="-O1;-g0" \
        -DWEXLO_TESTS=ON \
        -DWEXLO_BENCH=ON "$@"
}

# The sanitizer build (AddressSanitizer + UBSan) of test.sh, compiled with clang. -g1 (line tables
# only) is all the sanitizer stack traces need (function, file:line, inlined frames) and compiles
# and links far faster than full debug info; the test programs' own code is compiled at -O0, where
# GoogleTest's macros compile several times faster, the library at -O1. The benchmark programs are
# compiled here too (never run), so they keep compiling at little cost: every library they link is
# built here. The libFuzzer targets of scripts/fuzz.sh are built in the same folder (WEXLO_FUZZ:
# the library areas and device layers carry libFuzzer's coverage instrumentation, the program and
# test programs do not), so the library is compiled once for both; clang is the compiler because
# GCC has no libFuzzer, and it compiles this build in well under half GCC's time.
sanitize_build=build/test
configure_sanitize() {
    # A folder configured earlier with another compiler is configured afresh (CMake keeps the
    # compiler of a folder's first configuration).
    if [ -f "$sanitize_build/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$sanitize_build/CMakeCache.txt"; then
        rm -rf "$sanitize_build"
    fi
    CC=clang CXX=clang++ cmake -S . -B "$sanitize_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
        -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
        -DWEXLO_TEST_OPTIMISATION=-O0 \
        -DWEXLO_SANITIZE=ON \
        -DWEXLO_FUZZ=ON \
        -DWEXLO_UNITY=ON \
        -DWEXLO_BENCH=ON "$@"
}
