#!/usr/bin/env bash
# Times kalupa-convert against the plain converter of bench/simple_convert.cpp
# (and pandas and pandoc, when installed, on a tenth of the table) with
# /usr/bin/time -v: wall time and peak memory (max RSS).
#
#   bench/compare.sh [ROWS]     ROWS defaults to 1000000 (10 columns, about 66 MB)
#
# Installs what it needs with apt-get when it is missing (not pandas or
# pandoc: python3-pandas, pandoc), builds into build-bench/ (Release, -O2) and
# works in build-bench/compare/.
# Default settings; each measurement is the best of KALUPA_BENCH_RUNS (3) runs.
# KALUPA_BENCH_CPUS=0,1 runs every measured command on those cores only
# (taskset), to see a smaller machine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$KALUPA_ROOT"
ensure_packages "${KALUPA_BUILD_PACKAGES[@]}" libbenchmark-dev time
rows="${1:-1000000}"
runs="${KALUPA_BENCH_RUNS:-3}"
build=build-bench
work="$build/compare"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DKALUPA_BUILD_BENCH=ON -DKALUPA_BUILD_GUI=OFF -DKALUPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kalupa-convert simple_convert make_table kalupa_bench >/dev/null
convert="$build/src/cli/kalupa-convert"
simple="$build/bench/simple_convert"
mkdir -p "$work"
# The default settings, whatever the user's kalupa has saved.
export XDG_CONFIG_HOME="$PWD/$work/config"
pin=()
if [ -n "${KALUPA_BENCH_CPUS:-}" ]; then
    pin=(taskset -c "$KALUPA_BENCH_CPUS")
fi

table() {  # table ROWS: path of a generated table of ROWS x 10
    local f="$work/table-$1.txt"
    [ -f "$f" ] || "$build/bench/make_table" "$1" 10 "$f"
    echo "$f"
}

# measure NAME OUTPUT COMMAND...: best wall time (s) and its max RSS (MB) of
# $runs runs; sets m_wall, m_rss, m_out (output bytes)
measure() {
    local name="$1" out="$2" best_wall="" best_rss="" i wall rss
    shift 2
    for ((i = 0; i < runs; i++)); do
        rm -f "$out"
        "${pin[@]}" /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
            echo "$name failed:" >&2; cat "$work/stderr.txt" >&2; return 1; }
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
            n = split($2, p, ":"); s = 0; for (j = 1; j <= n; j++) s = s * 60 + p[j]; print s }' \
            "$work/time.txt")
        rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt")
        if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then
            best_wall=$wall
            best_rss=$rss
        fi
    done
    m_wall=$best_wall
    m_rss=$best_rss
    m_out=$(stat -c %s "$out")
}

mb() { awk "BEGIN { printf \"%.1f\", $1 / 1e6 }"; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
[ -z "${KALUPA_BENCH_CPUS:-}" ] || echo "pinned to cores $KALUPA_BENCH_CPUS"
echo "best of $runs runs; wall time in s, max RSS in MB; default settings"
echo
printf '%-9s %-9s %8s %8s %8s %8s %8s %10s %10s\n' rows input_MB out_MB kal_s kal_MB simple_s simple_MB time_ratio 'mem/(in+out)'
sizes=()
for r in $((rows / 4)) $((rows / 2)) "$rows"; do sizes+=("$r"); done
for r in "${sizes[@]}"; do
    in=$(table "$r")
    insize=$(stat -c %s "$in")
    measure kalupa-convert "$work/kalupa.html" "$convert" --output "$work/kalupa.html" "$in"
    k_wall=$m_wall k_rss=$m_rss k_out=$m_out
    measure simple_convert "$work/simple.html" "$simple" "$in" "$work/simple.html"
    s_wall=$m_wall s_rss=$m_rss
    printf '%-9s %-9s %8s %8s %8s %8s %8s %10s %10s\n' "$r" "$(mb "$insize")" "$(mb "$k_out")" \
        "$k_wall" "$k_rss" "$s_wall" "$s_rss" "$(ratio "$k_wall" "$s_wall")" \
        "$(awk "BEGIN { printf \"%.2f\", $k_rss * 1048576 / ($insize + $k_out) }")"
done
echo "time_ratio = kalupa-convert / simple_convert; mem/(in+out) = kalupa-convert's max RSS / (input + output bytes)"

# A tenth of the table in UTF-8 with characters beyond Windows-1250 in every
# row: read as Windows-1250 bytes (the default), and as UTF-8 into references.
tenth=$((rows / 10))
wide="$work/wide-$tenth.txt"
[ -f "$wide" ] || "$build/bench/make_table" "$tenth" 10 "$wide" utf-8
echo
echo "$tenth rows in UTF-8 ($(mb "$(stat -c %s "$wide")") MB) with characters beyond Windows-1250 in every row:"
measure kalupa-convert "$work/kalupa.html" "$convert" --output "$work/kalupa.html" "$wide"
d_wall=$m_wall
printf '  %-34s %8s s %8s MB\n' "(input taken as Windows-1250)" "$m_wall" "$m_rss"
for options in "--from utf-8" "--from auto" "--from utf-8 --to utf-8"; do
    # shellcheck disable=SC2086  # the options are words
    measure kalupa-convert "$work/kalupa.html" "$convert" $options --output "$work/kalupa.html" "$wide"
    printf '  %-34s %8s s %8s MB   (%s x the Windows-1250 reading)\n' "$options" "$m_wall" "$m_rss" \
        "$(ratio "$m_wall" "$d_wall")"
done

# A tenth of the table through general tools, when installed.
in=$(table "$tenth")
echo
echo "$tenth rows (a tenth):"
measure kalupa-convert "$work/kalupa.html" "$convert" --output "$work/kalupa.html" "$in"
k_wall=$m_wall
printf '  %-16s %8s s %8s MB\n' kalupa-convert "$m_wall" "$m_rss"
measure simple_convert "$work/simple.html" "$simple" "$in" "$work/simple.html"
printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' simple_convert "$m_wall" "$m_rss" "$(ratio "$m_wall" "$k_wall")"
py=""
for p in /usr/bin/python3 python3; do
    if "$p" -c 'import pandas' 2>/dev/null; then py=$p; break; fi
done
if [ -n "$py" ]; then
    measure pandas "$work/pandas.html" "$py" -c '
import sys, csv, pandas as pd
df = pd.read_csv(sys.argv[1], sep="\t", header=None, dtype=str, keep_default_na=False,
                 encoding="cp1250", quoting=csv.QUOTE_NONE)
df.to_html(sys.argv[2], index=False, header=False, encoding="cp1250")' "$in" "$work/pandas.html"
    printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' pandas "$m_wall" "$m_rss" "$(ratio "$m_wall" "$k_wall")"
else
    echo "  pandas: not installed (Debian package python3-pandas)"
fi
if command -v pandoc >/dev/null 2>&1; then
    # pandoc reads UTF-8 only; the conversion is part of its run. Older
    # pandoc has no TSV reader: the cells hold no commas or quotes, so
    # commas for tabs make the same table in CSV.
    if pandoc --list-input-formats | grep -qx tsv; then
        pipeline='iconv -f CP1250 -t UTF-8 "$1" | pandoc -f tsv -t html -o "$2"'
    else
        pipeline='iconv -f CP1250 -t UTF-8 "$1" | tr "\t" , | pandoc -f csv -t html -o "$2"'
    fi
    measure pandoc "$work/pandoc.html" sh -c "$pipeline" sh "$in" "$work/pandoc.html"
    printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' pandoc "$m_wall" "$m_rss" "$(ratio "$m_wall" "$k_wall")"
else
    echo "  pandoc: not installed (Debian package pandoc)"
fi
rm -f "$work"/*.html
