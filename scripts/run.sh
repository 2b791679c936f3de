#!/usr/bin/env bash
# Builds Kalupa and starts it.
#
#   scripts/run.sh [ARGS...]   ARGS go to the program (e.g. -n: keep the
#                              settings file as it is)
#
# Installs what the build needs with apt-get when it is missing, builds into
# build-run/ (Release) and starts the window program. Without a display, or
# while this checkout has no window program yet, it builds kalupa-convert
# instead and shows the markup it makes of samples/cenik.txt. Safe to run again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$KALUPA_ROOT"

build=build-run
gui=OFF
if grep -Eq 'add_executable\(\s*kalupa(\s|$)' src/app/CMakeLists.txt 2>/dev/null; then
    gui=ON
fi

packages=("${KALUPA_BUILD_PACKAGES[@]}")
if [ "$gui" = ON ]; then
    packages+=("${KALUPA_GUI_PACKAGES[@]}")
fi
ensure_packages "${packages[@]}"

log "Building ($build/)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKALUPA_BUILD_GUI="$gui" -DKALUPA_BUILD_TESTS=OFF >/dev/null
if [ "$gui" = ON ]; then
    cmake --build "$build" -j "$(jobs)" --target kalupa kalupa-convert
else
    cmake --build "$build" -j "$(jobs)" --target kalupa-convert
fi

if [ "$gui" = ON ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    log "Starting $build/src/app/kalupa"
    exec "$build/src/app/kalupa" "$@"
fi

if [ "$gui" = ON ]; then
    echo "No display: showing what kalupa-convert makes of the sample instead."
else
    echo "This checkout has no window program yet: showing what kalupa-convert makes of the sample."
fi
log "$build/src/cli/kalupa-convert --align LLP samples/cenik.txt (Windows-1250, shown as UTF-8)"
"$build/src/cli/kalupa-convert" --align LLP samples/cenik.txt | iconv -f CP1250 -t UTF-8 | tr -d '\r'
