#!/usr/bin/env bash
# Installs what is missing, builds the optimised program with debug info and starts it.
# Only the program and its catalogues are built; the test programs and benchmarks of the same
# build folder are built by `./test.sh --optimised`.
# The settings file is written beside the executable, in build/release (see the README).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
source scripts/build-env.sh

configure_release
cmake --build "$release_build" --parallel "$jobs" --target wexlo wexlo_catalogues

# Without a D-Bus session (e.g. under Xvfb) GTK's settings backend cannot reach dconf and the
# file chooser prints a warning for every setting it reads; keep the settings in memory then.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    export GSETTINGS_BACKEND=memory
fi

exec "$release_build/wexlo" "$@"
