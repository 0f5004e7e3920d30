#!/usr/bin/env bash
# Installs what is missing, builds an optimised program with debug info and starts it.
# The settings file is written beside the executable, in build/release.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=build/release
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEXLO_TESTS=OFF -DWEXLO_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target wexlo

exec "$build/wexlo" "$@"
