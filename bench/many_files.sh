#!/usr/bin/env bash
# Times many small tables converted in one kalupa-convert run against a loop
# of one run per file, in CPU seconds (user + system of the runs), and
# checks that both write the same bytes.
#
#   bench/many_files.sh [FILES] [ROWS]    FILES defaults to 10000, ROWS to 3
#
# KALUPA_CONVERT names the converter to time (else it is built into
# build-bench/, Release, -O2). Works in build-bench/many-files/; the outputs
# go to KALUPA_BENCH_OUT when it is set (a tmpfs such as /dev/shm leaves the
# file system's own cost of making 10,000 files out of the figures).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$KALUPA_ROOT"
files="${1:-10000}"
rows="${2:-3}"
build=build-bench
work="$build/many-files"
convert="${KALUPA_CONVERT:-}"
if [ -z "$convert" ]; then
    ensure_packages "${KALUPA_BUILD_PACKAGES[@]}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DKALUPA_BUILD_GUI=OFF -DKALUPA_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target kalupa-convert >/dev/null
    convert="$build/src/cli/kalupa-convert"
fi
outs="${KALUPA_BENCH_OUT:-$work}/many-files-out"
rm -rf "$work" "$outs"
mkdir -p "$work/in" "$outs/one-run" "$outs/loop"
# The default settings, whatever the user's kalupa has saved.
export XDG_CONFIG_HOME="$PWD/$work/config"

# FILES tables of ROWS rows and 4 columns, each its own.
awk -v files="$files" -v rows="$rows" -v dir="$work/in" 'BEGIN {
    for (f = 1; f <= files; f++) {
        name = sprintf("%s/t%05d.txt", dir, f)
        printf "Zbozi\tCena\tKusu\tPoznamka\r\n" > name
        for (r = 1; r < rows; r++) printf "vec %d-%d\t%d\t%d\tpoznamka %d\r\n", f, r, f * r, r, f >> name
        close(name)
    } }'

# cpu COMMAND...: runs COMMAND and sets cpu to the CPU seconds of its children.
cpu() {
    local before after
    before=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
    "$@"
    after=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
    cpu=$(awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (b - a) / hz }')
}

one_run() { "$convert" -o "$outs/one-run" "$work"/in/*.txt; }
loop() {
    local f name
    for f in "$work"/in/*.txt; do
        name=$(basename "$f" .txt)
        "$convert" -o "$outs/loop/$name.html" "$f"
    done
}
start=$(date +%s%N)
cpu one_run
one_cpu=$cpu
one_wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
start=$(date +%s%N)
cpu loop
loop_cpu=$cpu
loop_wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
same=yes
diff -rq "$outs/one-run" "$outs/loop" >/dev/null || same=no
echo "$files files of $rows rows, default settings, outputs on $(df -PT "$outs" | awk 'NR == 2 { print $2 }')" \
    "(load average $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-28s %8s CPU s %8s s wall\n' "one run, -o FOLDER" "$one_cpu" "$one_wall"
printf '  %-28s %8s CPU s %8s s wall\n' "a loop of single runs" "$loop_cpu" "$loop_wall"
echo "  the same bytes: $same"
rm -rf "$outs"
[ "$same" = yes ]
