#!/usr/bin/env bash
# Times kalupa-convert against the plain converter of bench/simple_convert.cpp
# and the copy floor of bench/copy_floor.cpp (read the input, write as many
# bytes as the markup has, through one reused 1 MiB buffer), side by side on
# 1, 2, 4 and all cores (taskset), in paired runs: each run times the three
# one after the other on the same cores, in turns, and the table gives the
# median of the runs and their spread (lowest-highest). Then the options
# --to utf-8, --escape, --spreadsheet and --output, the settings' options
# the streaming run writes, and the options for phones and numbers (data
# labels, column groups, text direction, two number columns) and the row
# structure (footer rows, a tbody for each group, header columns, ids and
# headers, scope; each alone and all together) against the default run,
# merged and joined cells on a table with "^" and "~" cells,
# peak memory (max RSS) at 1 and 4 million rows and on a 4 GB input, and
# pandas and pandoc on a tenth of the table when they are installed.
#
#   bench/compare.sh [ROWS]     ROWS defaults to 1000000 (10 columns, about 66 MB)
#
# KALUPA_BENCH_RUNS (7) paired runs a figure. KALUPA_BENCH_BIG=0 leaves out the
# 4 GB input (it needs about 5 GB of free disk; its markup goes to /dev/null).
# KALUPA_BENCH_OUT names the folder the outputs are written to (the work
# folder unless set): a tmpfs such as /dev/shm keeps the disk's writeback out
# of the figures. Every run writes a new file.
# Installs what it needs with apt-get when it is missing (not pandas or
# pandoc: python3-pandas, pandoc), builds into build-bench/ (Release, -O2) and
# works in build-bench/compare/. The machine should be quiet: the load average
# is printed before and after.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$KALUPA_ROOT"
ensure_packages "${KALUPA_BUILD_PACKAGES[@]}" libbenchmark-dev time util-linux
rows="${1:-1000000}"
runs="${KALUPA_BENCH_RUNS:-7}"
build=build-bench
work="$build/compare"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DKALUPA_BUILD_BENCH=ON -DKALUPA_BUILD_GUI=OFF -DKALUPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kalupa-convert simple_convert copy_floor make_table kalupa_bench >/dev/null
convert="$build/src/cli/kalupa-convert"
simple="$build/bench/simple_convert"
floor="$build/bench/copy_floor"
mkdir -p "$work"
outs="${KALUPA_BENCH_OUT:-$work}"
mkdir -p "$outs"
# The default settings, whatever the user's kalupa has saved.
export XDG_CONFIG_HOME="$PWD/$work/config"

cores=$(nproc)
last=$((cores - 1))
core_sets=("$last")
[ "$cores" -ge 2 ] && core_sets+=("$((cores - 2)),$last")
[ "$cores" -ge 4 ] && core_sets+=("$((cores - 4))-$last")
[ "$cores" -gt 4 ] && core_sets+=("0-$last")
count_of() {  # count_of CPUS: how many cores a taskset list names
    awk -v list="$1" 'BEGIN { n = 0; k = split(list, part, ",");
        for (i = 1; i <= k; i++) { if (split(part[i], r, "-") == 2) n += r[2] - r[1] + 1; else n++ }
        print n }'
}

table() {  # table ROWS: path of a generated table of ROWS x 10
    local f="$work/table-$1.txt"
    [ -f "$f" ] || "$build/bench/make_table" "$1" 10 "$f"
    echo "$f"
}

# timed CPUS OUTPUT COMMAND...: runs COMMAND on CPUS with its standard output
# in OUTPUT; sets t (wall seconds) and rss (max RSS in MB).
timed() {
    local cpus="$1" out="$2" start end
    shift 2
    [ "$out" = /dev/null ] || rm -f "$out"
    rm -f "$outs/simple.html" "$outs/floor.html" "$outs/output.html"
    start=$(date +%s%N)
    taskset -c "$cpus" /usr/bin/time -f %M -o "$work/rss.txt" "$@" >"$out" 2>"$work/stderr.txt" || {
        echo "failed: $*" >&2; cat "$work/stderr.txt" >&2; return 1; }
    end=$(date +%s%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss.txt")
}

# spread VALUES...: "median (lowest-highest)"
spread() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f (%.3f-%.3f)", m, v[1], v[NR] }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

in=$(table "$rows")
"$convert" "$in" >"$outs/kalupa.html"
out_bytes=$(stat -c %s "$outs/kalupa.html")
echo "machine: $cores cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load average before: $(load); outputs in $outs ($(df -PT "$outs" | awk 'NR == 2 { print $2 }'))"
echo "$rows rows x 10 columns: $(mb "$(stat -c %s "$in")") MB in, $(mb "$out_bytes") MB of markup;" \
    "default settings; $runs paired runs, wall time in s: median (lowest-highest)"
echo
printf '%-6s %-22s %-22s %-22s %-22s %-22s %9s\n' cores 'copy floor' simple_convert kalupa-convert \
    'kalupa / simple' 'kalupa / floor' 'kalupa MB'
for cpus in "${core_sets[@]}"; do
    f=() s=() k=() ks=() kf=()
    for ((i = 0; i < runs; i++)); do
        # In turns, so that neither always runs first.
        if ((i % 2 == 0)); then
            timed "$cpus" "$outs/kalupa.html" "$convert" "$in"; kt=$t; krss=$rss
            timed "$cpus" /dev/null "$simple" "$in" "$outs/simple.html"; st=$t
        else
            timed "$cpus" /dev/null "$simple" "$in" "$outs/simple.html"; st=$t
            timed "$cpus" "$outs/kalupa.html" "$convert" "$in"; kt=$t; krss=$rss
        fi
        timed "$cpus" /dev/null "$floor" "$in" "$outs/floor.html" "$out_bytes"; ft=$t
        f+=("$ft") s+=("$st") k+=("$kt") ks+=("$(ratio "$kt" "$st")") kf+=("$(ratio "$kt" "$ft")")
    done
    printf '%-6s %-22s %-22s %-22s %-22s %-22s %9s\n' "$(count_of "$cpus")" "$(spread "${f[@]}")" \
        "$(spread "${s[@]}")" "$(spread "${k[@]}")" "$(spread "${ks[@]}")" "$(spread "${kf[@]}")" "$krss"
done
echo "kalupa-convert writes with '> file'; each ratio is taken within a run, then summarised"
rm -f "$outs/simple.html" "$outs/floor.html" "$outs/kalupa.html"

echo
echo "options against the default run on the same cores, paired: time with / time without"
option_sets=("--to utf-8" "--escape" "--spreadsheet" "--output"
             "--tag-case upper --no-centre-table" "--indent --indent-unit spaces"
             "--header-case --style1-case --style2-case" "--all-on-one-line"
             "--style1-row-attributes class=a --style2-cell-left class=b --valign-top"
             "--data-labels --column-groups --auto-direction --align LCCLLLLLLL"
             "--footer-rows 1" "--group-bodies" "--header-columns 1" "--header-ids"
             "--accessible-headers"
             "--footer-rows 1 --group-bodies --header-columns 1 --header-ids --accessible-headers")
printf '%-6s' cores
for o in "${option_sets[@]}"; do printf ' %-22s' "$o"; done
echo
for cpus in "${core_sets[@]}"; do
    [ "$(count_of "$cpus")" -le 4 ] || continue
    printf '%-6s' "$(count_of "$cpus")"
    for o in "${option_sets[@]}"; do
        r=()
        for ((i = 0; i < runs; i++)); do
            timed "$cpus" "$outs/kalupa.html" "$convert" "$in"; dt=$t
            if [ "$o" = "--output" ]; then
                timed "$cpus" /dev/null "$convert" --output "$outs/output.html" "$in"
            else
                # shellcheck disable=SC2086  # the option is words
                timed "$cpus" "$outs/kalupa.html" "$convert" $o "$in"
            fi
            r+=("$(ratio "$t" "$dt")")
        done
        printf ' %-22s' "$(spread "${r[@]}")"
    done
    echo
done
echo "--output: the markup goes to a scratch file beside it, flushed to the disk (fsync) and renamed"

# The same rows with "^" and "~" cells (bench/table_gen.h): merged and joined
# cells against the default run on that table, paired as above.
spans="$work/spans-$rows.txt"
[ -f "$spans" ] || "$build/bench/make_table" "$rows" 10 "$spans" spans
echo
echo "merged and joined cells on $rows rows with ^ and ~ cells, against the default run on them:"
span_sets=("--merge-cells" "--row-spans" "--merge-cells --row-spans")
printf '%-6s' cores
for o in "${span_sets[@]}"; do printf ' %-26s' "$o"; done
printf ' %9s\n' 'MB both'
for cpus in "${core_sets[@]}"; do
    [ "$(count_of "$cpus")" -le 4 ] || continue
    printf '%-6s' "$(count_of "$cpus")"
    for o in "${span_sets[@]}"; do
        r=()
        for ((i = 0; i < runs; i++)); do
            timed "$cpus" "$outs/kalupa.html" "$convert" "$spans"; dt=$t
            # shellcheck disable=SC2086  # the options are words
            timed "$cpus" "$outs/kalupa.html" "$convert" $o "$spans"
            r+=("$(ratio "$t" "$dt")")
        done
        printf ' %-26s' "$(spread "${r[@]}")"
    done
    printf ' %9s\n' "$rss"
done
big_spans="$work/spans-4000000.txt"
[ -f "$big_spans" ] || "$build/bench/make_table" 4000000 10 "$big_spans" spans
timed "0-$last" /dev/null "$convert" --row-spans --merge-cells "$big_spans"
printf '  4000000 rows, both, all cores: %8s s %8s MB max RSS\n' "$t" "$rss"
rm -f "$outs/kalupa.html"

echo
echo "peak memory (max RSS) and time on all cores, markup to /dev/null past 1,000,000 rows:"
for r in 1000000 4000000; do
    t4=$(table "$r")
    target="$outs/kalupa.html"
    [ "$r" -gt 1000000 ] && target=/dev/null
    timed "0-$last" "$target" "$convert" "$t4"
    printf '  %-10s rows %8s MB in  %8s s %8s MB max RSS\n' "$r" "$(mb "$(stat -c %s "$t4")")" "$t" "$rss"
done
if [ "${KALUPA_BENCH_BIG:-1}" != 0 ]; then
    free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
    if [ "$free_kb" -gt $((12 * 1024 * 1024)) ]; then
        big="$work/table-4gb.txt"
        # Made under another name first, so that a run stopped half way leaves no
        # table that looks whole.
        [ -f "$big" ] || { "$build/bench/make_table" 62000000 10 "$big.part" && mv "$big.part" "$big"; }
        start=$(date +%s%N)
        markup=$(taskset -c "0-$last" /usr/bin/time -f %M -o "$work/rss.txt" "$convert" "$big" | wc -c)
        end=$(date +%s%N)
        printf '  %-15s %8s MB in  %8s s %8s MB max RSS, %s MB of markup\n' "4 GB input" \
            "$(mb "$(stat -c %s "$big")")" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')" \
            "$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss.txt")" "$(mb "$markup")"
        rm -f "$big"
    else
        echo "  4 GB input: left out, less than 12 GB free in $work"
    fi
fi
rm -f "$outs/kalupa.html"

# A tenth of the table in UTF-8 with characters beyond Windows-1250 in every
# row: read as Windows-1250 bytes (the default), and as UTF-8 into references.
tenth=$((rows / 10))
wide="$work/wide-$tenth.txt"
[ -f "$wide" ] || "$build/bench/make_table" "$tenth" 10 "$wide" utf-8
echo
echo "$tenth rows in UTF-8 ($(mb "$(stat -c %s "$wide")") MB) with characters beyond Windows-1250 in every row, all cores:"
timed "0-$last" /dev/null "$convert" "$wide"
d_wall=$t
printf '  %-34s %8s s %8s MB\n' "(input taken as Windows-1250)" "$t" "$rss"
for options in "--from utf-8" "--from auto" "--from utf-8 --to utf-8"; do
    # shellcheck disable=SC2086  # the options are words
    timed "0-$last" /dev/null "$convert" $options "$wide"
    printf '  %-34s %8s s %8s MB   (%s x the Windows-1250 reading)\n' "$options" "$t" "$rss" \
        "$(ratio "$t" "$d_wall")"
done

# A tenth of the table through general tools, when installed.
in=$(table "$tenth")
echo
echo "$tenth rows (a tenth), all cores:"
timed "0-$last" "$outs/kalupa.html" "$convert" "$in"
k_wall=$t
printf '  %-16s %8s s %8s MB\n' kalupa-convert "$t" "$rss"
timed "0-$last" /dev/null "$simple" "$in" "$outs/simple.html"
printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' simple_convert "$t" "$rss" "$(ratio "$t" "$k_wall")"
py=""
for p in /usr/bin/python3 python3; do
    if "$p" -c 'import pandas' 2>/dev/null; then py=$p; break; fi
done
if [ -n "$py" ]; then
    timed "0-$last" /dev/null "$py" -c '
import sys, csv, pandas as pd
df = pd.read_csv(sys.argv[1], sep="\t", header=None, dtype=str, keep_default_na=False,
                 encoding="cp1250", quoting=csv.QUOTE_NONE)
df.to_html(sys.argv[2], index=False, header=False, encoding="cp1250")' "$in" "$work/pandas.html"
    printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' pandas "$t" "$rss" "$(ratio "$t" "$k_wall")"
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
    timed "0-$last" /dev/null sh -c "$pipeline" sh "$in" "$work/pandoc.html"
    printf '  %-16s %8s s %8s MB   (%s x kalupa-convert time)\n' pandoc "$t" "$rss" "$(ratio "$t" "$k_wall")"
else
    echo "  pandoc: not installed (Debian package pandoc)"
fi
rm -f "$work"/*.html "$outs"/*.html
echo
echo "load average after: $(load)"
