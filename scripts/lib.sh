# Shared by the scripts: the repository root and package installation.
# Sourced, not run.

KALUPA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KALUPA_ROOT

log() { printf '\n==> %s\n' "$*"; }

# ensure_packages PKG...: installs the Debian packages that are not installed
# yet; runs apt-get update once, and only when something is missing. Uses sudo
# unless run as root.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg -s "$pkg" >/dev/null 2>&1 ||
            ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "error: missing packages ${missing[*]}, and apt-get is not available" >&2
        return 1
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    log "Installing ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}" </dev/null || return 1
}

# What building the program needs.
KALUPA_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config)
# What the window program needs to build and run.
KALUPA_GUI_PACKAGES=(qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libgl1-mesa-dev
                     fonts-dejavu-core xclip qt6-wayland libwayland-dev wayland-protocols
                     libxcb1-dev qt6-webengine-dev libqt6webenginecore6-bin)
# What the tests, the sanitizer build, the fuzzers and the benchmarks add.
KALUPA_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
                      python3 xvfb xauth x11-utils x11-apps xdotool chromium time
                      desktop-file-utils appstream lintian dpkg-dev file
                      weston sway wl-clipboard passwd libreoffice-calc python3-uno
                      mutter gnome-shell kwin-wayland dbus-daemon python3-gi wtype
                      python3-html5lib pandoc hugo bash-completion zsh fish)

# What the checks of style need: clang-format, and clang-tidy with its
# parallel runner run-clang-tidy.
KALUPA_STYLE_PACKAGES=(clang-format clang-tidy)

# What the checks of the preview page by the W3C Nu HTML Checker and axe-core
# need besides Chromium: Java for the checker; Node's npm for both, from
# Debian when there is no node at all.
KALUPA_WEB_CHECK_PACKAGES=(default-jre-headless)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    KALUPA_WEB_CHECK_PACKAGES+=(nodejs npm)
fi
KALUPA_NPM_PACKAGES=(vnu-jar axe-core)
# Where they are installed, and where the tests look for them.
KALUPA_NPM_DIR="$KALUPA_ROOT/build-web-checks"

# ensure_npm_packages DIR PKG...: installs the npm packages that DIR's
# node_modules lacks; nothing when all are there.
ensure_npm_packages() {
    local dir="$1" missing=() pkg
    shift
    for pkg in "$@"; do
        if [ ! -f "$dir/node_modules/$pkg/package.json" ]; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if ! command -v npm >/dev/null 2>&1; then
        echo "error: missing npm packages ${missing[*]}, and npm is not available" >&2
        return 1
    fi
    mkdir -p "$dir"
    log "Installing ${missing[*]} from npm into $dir"
    npm install --prefix "$dir" --no-audit --no-fund --loglevel=error "${missing[@]}" </dev/null
}

# Cores to build with (named so as not to hide the shell's own `jobs`).
build_cores() { nproc 2>/dev/null || echo 2; }

# preset_build PRESET CORES [CMAKE-ARGS...]: configures and builds one of the
# builds of CMakePresets.json (ci, asan, fuzz) into its folder.
preset_build() {
    local preset="$1" cores="$2"
    shift 2
    (cd "$KALUPA_ROOT" && cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$cores")
}

# The libFuzzer targets, built with clang into build-ci-fuzz/.
KALUPA_FUZZ_TARGETS=(param_load convert own_settings utf8 html_table spreadsheet_cells)

# fuzz_build CORES: configures and builds the fuzz targets.
fuzz_build() {
    preset_build fuzz "$1"
}

# fuzz_run TARGET SECONDS: runs one fuzz target for SECONDS on a copy of its
# seed inputs; a finding is kept in build-ci-fuzz/run/TARGET/artifacts/.
fuzz_run() {
    local target="$1" seconds="$2" work="$KALUPA_ROOT/build-ci-fuzz/run/$1"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    # The version is the last word of --version's first line.
    "$KALUPA_ROOT/fuzz/seed_corpus.sh" "$target" "$work/corpus" \
        "$("$KALUPA_ROOT/build-ci-fuzz/src/cli/kalupa-convert" --version | awk 'NR == 1 { print $NF }')" ||
        return 1
    "$KALUPA_ROOT/build-ci-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=20 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" </dev/null 2>"$work/log" || {
        tail -n 60 "$work/log"
        echo "crash input kept in $work/artifacts/"
        return 1
    }
    grep -E '^(stat::number_of_executed_units|Done )' "$work/log" || true
}

# The C++ sources that the checks of style read: the program's, the tests',
# the benchmarks' and the fuzz targets', relative to the root, one a line.
style_sources() {
    (cd "$KALUPA_ROOT" && find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) |
        LC_ALL=C sort)
}

# format_check: clang-format --dry-run -Werror with .clang-format over the
# sources; on drift, its findings and the files that drift, and fails.
format_check() {
    local log files status
    log="$(mktemp)" || return 1
    (cd "$KALUPA_ROOT" && style_sources | xargs clang-format --dry-run -Werror) 2>"$log"
    status=$?
    files="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -oE '^[^: ]+\.(cpp|h):[0-9]+:[0-9]+: (warning|error):' |
        cut -d: -f1 | LC_ALL=C sort -u)"
    if [ -z "$files" ] && [ "$status" -eq 0 ]; then
        rm -f "$log"
        return 0
    fi
    head -n 80 "$log"
    rm -f "$log"
    if [ -z "$files" ]; then
        echo "clang-format failed (see above)"
        return 1
    fi
    echo
    echo "clang-format: the files that drift from .clang-format ($(wc -l <<<"$files")):"
    sed 's/^/  /' <<<"$files"
    echo "clang-format -i on them (or cmake --build BUILD --target format) mends them."
    return 1
}

# tidy_check BUILD CORES: clang-tidy with .clang-tidy on the sources that the
# compile database of BUILD (a configured and built folder) compiles, CORES
# at once; fails on any finding and names the files. The generated headers
# of the build folder (the Wayland protocols, Qt's ui_ and moc files) are
# left out: only headers under src/ are reported.
tidy_check() {
    local build="$1" cores="$2" log findings status
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "clang-tidy: no compile database in $build"
        return 1
    fi
    log="$build/clang-tidy.log"
    run-clang-tidy -p "$build" -j "$cores" -quiet -header-filter="^$KALUPA_ROOT/src/" \
        "^$KALUPA_ROOT/(src|tests|bench)/.*\.cpp\$" >"$log" 2>&1
    status=$?
    findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" |
        grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sed "s|^$KALUPA_ROOT/||" | LC_ALL=C sort -u)"
    if [ -z "$findings" ] && [ "$status" -eq 0 ]; then
        return 0
    fi
    if [ -z "$findings" ]; then
        tail -n 40 "$log"
        echo "clang-tidy failed (all its output is in $log)"
        return 1
    fi
    echo "$findings"
    echo
    echo "clang-tidy: the files of its findings ($(wc -l <<<"$findings") in all; its whole output is in $log):"
    cut -d: -f1 <<<"$findings" | LC_ALL=C sort -u | sed 's/^/  /'
    return 1
}
