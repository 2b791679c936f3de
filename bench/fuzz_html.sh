#!/usr/bin/env bash
# The HTML reader's fuzz target, run long: part of the benchmark runs, not of
# every test run (scripts/test.sh gives each target a minute).
#
#   bench/fuzz_html.sh [SECONDS]     SECONDS defaults to 300
#
# Builds the fuzz targets with clang into build-ci-fuzz/ and fuzzes from the
# seed inputs in fuzz/corpus/html_table/; a finding is kept in
# build-ci-fuzz/run/html_table/artifacts/ and the script exits non-zero.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$KALUPA_ROOT"
ensure_packages "${KALUPA_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
seconds="${1:-300}"
fuzz_build "$(build_cores)" >/dev/null
fuzz_run html_table "$seconds"
