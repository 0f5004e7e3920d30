#!/usr/bin/env bash
# Installs what is missing, builds an optimised program with debug info (and the benchmark
# programs) and starts it.
# The settings file is written beside the executable, in build/release (see the README).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build/release
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# The benchmark programs are built here too (the sanitizer build of test.sh leaves them out),
# so they keep compiling; they are not run.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEXLO_TESTS=OFF -DWEXLO_BENCH=ON
cmake --build "$build" --parallel "$jobs"

# Without a D-Bus session (e.g. under Xvfb) GTK's settings backend cannot reach dconf and the
# file chooser prints a warning for every setting it reads; keep the settings in memory then.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    export GSETTINGS_BACKEND=memory
fi

exec "$build/wexlo" "$@"
