#!/usr/bin/env bash
# Builds Kalupa and runs every test.
#
#   scripts/test.sh [--clean]
#
#   0. the sources against .clang-format (clang-format --dry-run -Werror).
#   1. build-ci/:       everything (window, converter, tests, benchmarks) with
#                       warnings as errors; clang-tidy with .clang-tidy on its
#                       compile database; ctest; one short run of the
#                       benchmarks (nothing is judged by their figures).
#   2. build-ci-asan/:  everything with AddressSanitizer and
#                       UndefinedBehaviorSanitizer; ctest
#                       (KALUPA_SANITIZE_GUI=0 leaves the window and its tests out).
#   3. build-ci-fuzz/:  the libFuzzer targets (clang); each runs for
#                       KALUPA_FUZZ_SECONDS (60) on a copy of its seed inputs.
#
# The three builds are those of CMakePresets.json (cmake --preset ci, asan,
# fuzz). Installs what it needs with apt-get when it is missing; safe to run
# again (--clean starts the three builds afresh). Exits non-zero when any
# step fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$KALUPA_ROOT"

fuzz_seconds="${KALUPA_FUZZ_SECONDS:-60}"
clean=0
for arg in "$@"; do
    case "$arg" in
        --clean) clean=1 ;;
        -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown argument: $arg (see --help)" >&2; exit 2 ;;
    esac
done

start=$(date +%s)
failed=()
passed=()
step() {  # step NAME COMMAND...: runs a step, records how it went
    local name="$1" t0=$SECONDS
    shift
    log "$name"
    if "$@"; then
        passed+=("$name")
        echo "--- $name: ok ($((SECONDS - t0)) s)"
    else
        failed+=("$name")
        echo "--- $name: FAILED ($((SECONDS - t0)) s)"
    fi
}

ensure_packages "${KALUPA_BUILD_PACKAGES[@]}" "${KALUPA_GUI_PACKAGES[@]}" \
    "${KALUPA_TEST_PACKAGES[@]}" "${KALUPA_STYLE_PACKAGES[@]}" "${KALUPA_WEB_CHECK_PACKAGES[@]}" ||
    { echo "test.sh: FAILED: installing packages"; exit 1; }
ensure_npm_packages "$KALUPA_NPM_DIR" "${KALUPA_NPM_PACKAGES[@]}" ||
    { echo "test.sh: FAILED: installing npm packages"; exit 1; }

if [ "$clean" = 1 ]; then
    rm -rf build-ci build-ci-asan build-ci-fuzz
fi

# Tests without a display or a terminal.
unset DISPLAY WAYLAND_DISPLAY
n="$(build_cores)"


ctest_failures=()
second_runs=()
ctest_logs() { echo "$1/Testing/Temporary"; }  # ctest_logs DIR: where ctest logs DIR's runs
# run_ctest DIR: every test of DIR. The end-to-end tests drive other programs
# (X servers, compositors, LibreOffice, Chromium) whose start-up a busy or cold
# machine can delay past a test's waits: when only those failed, they run once
# more, alone, and the ones that pass then are named at the end. Failed tests
# are told again at the end.
run_ctest() {
    local dir="$1" failed_list
    failed_list="$(ctest_logs "$1")/LastTestsFailed.log"
    ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "$n" && return 0
    if [ -s "$failed_list" ] && ! grep -qv '^[0-9]*:e2e_' "$failed_list"; then
        local first_failed
        first_failed="$(cut -d: -f2 "$failed_list" | tr '\n' ' ')"
        echo "running again, alone: $first_failed"
        if ctest --test-dir "$dir" --rerun-failed --output-on-failure --timeout 600; then
            second_runs+=("$dir: $first_failed")
            return 0
        fi
    fi
    ctest_failures+=("$dir")
    return 1
}
# tell_failed_tests DIR: the failed tests' names and the end of their output,
# so that the last lines of a long run say what failed.
tell_failed_tests() {
    local dir="$1" logs name
    logs="$(ctest_logs "$1")"
    [ -f "$logs/LastTestsFailed.log" ] || return 0
    echo
    echo "failed in $dir:"
    while IFS=: read -r _ name; do
        echo "--- $name, the end of its output:"
        awk -v name="$name" '
            match($0, /^[0-9]+\/[0-9]+ Testing: /) { inside = substr($0, RLENGTH + 1) == name; next }
            inside { print }' "$logs/LastTest.log" | tail -n 25
    done <"$logs/LastTestsFailed.log"
}

# 0. The style the repository declares.
step "clang-format" format_check

# 1. The build as it ships, warnings as errors.
step "build (warnings as errors)" preset_build ci "$n"
bench_smoke() {  # the benchmarks run (figures are not judged here)
    build-ci/bench/kalupa_bench --benchmark_filter='/10000$' --benchmark_min_time=0.01 &&
        build-ci/bench/make_table 1000 10 build-ci/bench/smoke-table.txt &&
        build-ci/bench/simple_convert build-ci/bench/smoke-table.txt build-ci/bench/smoke.html
}
if [[ " ${failed[*]-} " != *" build (warnings as errors) "* ]]; then
    step "clang-tidy" tidy_check build-ci "$n"
    step "ctest" run_ctest build-ci
    step "benchmarks run" bench_smoke
fi

# 2. AddressSanitizer and UndefinedBehaviorSanitizer on everything and all the
#    tests (KALUPA_SANITIZE_GUI=0 leaves the window and its tests out). Leaks
#    of the system's own libraries are not reported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$KALUPA_ROOT/tests/lsan.supp:print_suppressions=0"
sanitize_gui=ON
if [ "${KALUPA_SANITIZE_GUI:-1}" = 0 ]; then
    sanitize_gui=OFF
fi
step "build (sanitizers)" preset_build asan "$n" -DKALUPA_BUILD_GUI="$sanitize_gui"
if [[ " ${failed[*]-} " != *" build (sanitizers) "* ]]; then
    step "ctest (sanitizers)" run_ctest build-ci-asan
fi
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# 3. Fuzzers, with clang (fuzz_build and fuzz_run are in lib.sh).
step "build (fuzzers)" fuzz_build "$n"
if [[ " ${failed[*]-} " != *" build (fuzzers) "* ]]; then
    for target in "${KALUPA_FUZZ_TARGETS[@]}"; do
        step "fuzz $target (${fuzz_seconds} s)" fuzz_run "$target" "$fuzz_seconds"
    done
fi

for dir in "${ctest_failures[@]}"; do
    tell_failed_tests "$dir"
done
for passed_again in "${second_runs[@]}"; do
    echo "passed only on a second run: $passed_again"
done

elapsed=$(($(date +%s) - start))
if [ "${#failed[@]}" -eq 0 ]; then
    echo "test.sh: all ${#passed[@]} steps passed in ${elapsed} s"
    exit 0
fi
echo "test.sh: FAILED ${#failed[@]} of $((${#passed[@]} + ${#failed[@]})) steps in ${elapsed} s: $(IFS=,; echo "${failed[*]}")"
exit 1
