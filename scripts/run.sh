#!/usr/bin/env bash
# Builds Kalupa and starts it.
#
#   scripts/run.sh [ARGS...]   ARGS go to the program (e.g. -n: keep the
#                              settings file as it is)
#
# Installs what the build needs with apt-get when it is missing, builds into
# build-run/ (Release) and starts the window program. Without a display it
# shows instead the markup kalupa-convert makes of samples/cenik.txt. Safe to
# run again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$KALUPA_ROOT"

build=build-run
ensure_packages "${KALUPA_BUILD_PACKAGES[@]}" "${KALUPA_GUI_PACKAGES[@]}"

log "Building ($build/)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALUPA_BUILD_GUI=ON \
    -DKALUPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(build_cores)" --target kalupa kalupa-convert

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    log "Starting $build/src/app/kalupa"
    exec "$build/src/app/kalupa" "$@"
fi

echo "No display: showing what kalupa-convert makes of the sample instead."
log "$build/src/cli/kalupa-convert --align LLP samples/cenik.txt (Windows-1250, shown as UTF-8)"
"$build/src/cli/kalupa-convert" --align LLP samples/cenik.txt | iconv -f CP1250 -t UTF-8 | tr -d '\r'
