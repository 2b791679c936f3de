#!/usr/bin/env bash
# The window's steps on a large table (bench/window_steps.cpp), each run a
# fresh process on the offscreen platform, KALUPA_BENCH_RUNS (5) times; prints
# each step's median and spread in ms, and the window's peak memory.
#
#   bench/window_steps.sh [BUILD] [ROWS]   BUILD defaults to build-ci, ROWS to 1000000
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build-ci}"
rows="${2:-1000000}"
runs="${KALUPA_BENCH_RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "$rows rows x 10 columns, $runs runs; load $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= runs; i++)); do
    QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
        "$build/bench/window_steps" "$rows" >"$work/run-$i.txt" 2>"$work/errors-$i.txt"
done
cat "$work"/run-*.txt | awk '
    $1 == "step" { v[$2] = v[$2] " " $3; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
    $1 == "peak" || $1 ~ /^resident-/ || $1 == "input" || $1 == "markup" ||
        $1 ~ /^(window-|clipboard-|bare-)/ { m[$1] = m[$1] " " $2; if (!($1 in mseen)) { mseen[$1] = 1; morder[++k] = $1 } }
    function report(name, values, unit,    a, c, i, j, t) {
        c = split(values, a, " ")
        for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        printf "%-16s median %8.1f %s (%.1f-%.1f)\n", name, a[int((c + 1) / 2)], unit, a[1], a[c]
    }
    END {
        for (i = 1; i <= n; i++) report(order[i], v[order[i]], "ms")
        for (i = 1; i <= k; i++) report(morder[i], m[morder[i]], morder[i] ~ /ratio/ ? "x" : "MB")
    }'
