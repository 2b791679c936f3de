#!/usr/bin/env bash
# The window's end on a real X server (a private Xvfb): the program converts
# a table of ROWS x 10 with "Proveď vše" (F12, which ends with "Kopírovat"),
# then is asked to close (SIGTERM, as the desktop does at logout); the time from that
# request to the process's exit includes saving and handing the markup to
# the background copy. Then a paste from the background copy, and that
# copy's peak memory against the markup it holds. Repeated KALUPA_BENCH_RUNS
# (5) times; prints each run and the median.
#
#   bench/window_close.sh [BUILD] [ROWS]   BUILD defaults to build-ci, ROWS to 1000000
#
# Needs Xvfb, xclip and xdotool (scripts/lib.sh installs them with the tests).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$KALUPA_ROOT"
build="${1:-build-ci}"
rows="${2:-1000000}"
runs="${KALUPA_BENCH_RUNS:-5}"
kalupa="$PWD/$build/src/app/kalupa"
work="$build/window-close"
mkdir -p "$work"
# The clipboard carries UTF-8: the generated Windows-1250 table is converted.
table="$work/table-$rows.txt"
if [ ! -f "$table" ]; then
    "$build/bench/make_table" "$rows" 10 "$table.cp1250"
    iconv -f CP1250 -t UTF-8 "$table.cp1250" >"$table"
    rm -f "$table.cp1250"
fi
export XDG_CONFIG_HOME="$PWD/$work/config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

rm -f "$work/display"
mkfifo "$work/display"
exec 7<>"$work/display"
Xvfb -displayfd 7 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
read -r -u 7 number
export DISPLAY=":$number"
stop() {  # stop PID: ends a process this script started
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
server_of() {  # the background copy: the program's executable on this display
    local pid
    for pid in $(pgrep -x kalupa || true); do
        if [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$kalupa")" ] &&
            tr '\0' '\n' <"/proc/$pid/environ" | grep -qx "DISPLAY=$DISPLAY"; then
            echo "$pid"
        fi
    done
}
mb() { awk '/^'"$2"':/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
trap 'for p in $(server_of); do stop "$p"; done; stop $xvfb' EXIT

echo "$rows rows x 10 columns, $(grep -c "" "$table") lines; DISPLAY $DISPLAY; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-4s %12s %14s %14s %16s %8s\n' run 'close s' 'paste s' 'markup MB' 'copy peak MB' ratio
closes=()
for ((i = 1; i <= runs; i++)); do
    xclip -quiet -selection clipboard -i <"$table" >/dev/null 2>&1 &
    feeder=$!
    "$kalupa" -n &
    window=$!
    xdotool search --sync --pid "$window" --onlyvisible --name . >/dev/null
    id=$(xdotool search --pid "$window" --onlyvisible --name . | head -n 1)
    xdotool windowfocus --sync "$id"
    xdotool key F12
    # "Proveď vše" is done once the program owns the clipboard: xclip, which
    # served the table, then ends.
    while kill -0 "$feeder" 2>/dev/null; do sleep 0.05; done
    wait "$feeder" || true
    start=$(date +%s%N)
    kill -TERM "$window"
    wait "$window" || true
    end=$(date +%s%N)
    server=$(server_of | head -n 1)
    t0=$(date +%s%N)
    bytes=$(xclip -selection clipboard -o | wc -c)
    t1=$(date +%s%N)
    peak=$(mb "$server" VmHWM)
    close=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    closes+=("$close")
    printf '%-4s %12s %14s %14s %16s %8s\n' "$i" "$close" \
        "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')" \
        "$(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }')" "$peak" \
        "$(awk -v p="$peak" -v b="$bytes" 'BEGIN { printf "%.2f", p * 1048576 / b }')"
    stop "$server"
done
printf '%s\n' "${closes[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    printf "close to exit: median %.3f s (%.3f-%.3f) over %d runs\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
