#!/usr/bin/env bash
# The windowed figures of the game under a virtual display at 1280x720: peak memory of a match
# (level 1) and of the menu, processor time on a still table and on the menu, and launch to
# the first frame shown, each the median of N runs; and the same for the peer billiards game
# (foobillardplus) when it is installed, with our figure as a share of its figure.
#
# Usage: bench/windowed.sh [path/to/cushion]   (default: build/bench/cushion, a Release build)
# Environment: WINDOWED_RUNS (default 9), WINDOWED_DISPLAY (default: the first free of :90-:99),
# WINDOWED_SETTLE seconds before processor time is counted (3), WINDOWED_SPAN seconds it is
# counted over (4), WINDOWED_PEER=0 to leave the peer out.
set -u

bin=${1:-build/bench/cushion}
runs=${WINDOWED_RUNS:-9}
settle=${WINDOWED_SETTLE:-3}
span=${WINDOWED_SPAN:-4}
peer=/usr/games/foobillardplus
tick=$(getconf CLK_TCK)

for tool in Xvfb /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "windowed.sh: $tool is not installed; skipped"; exit 0; }
done
[ -x "$bin" ] || { echo "windowed.sh: no game binary at $bin" >&2; exit 1; }

work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A virtual display of our own, so that nothing else on the machine draws on it.
display=${WINDOWED_DISPLAY:-}
if [ -z "$display" ]; then
    for n in 90 91 92 93 94 95 96 97 98 99; do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
    done
fi
[ -n "$display" ] || { echo "windowed.sh: no free display number in :90-:99" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
export DISPLAY=$display

median() { sort -n | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

# Peak resident memory in MB of one run of "$@" (which must end by itself).
peak_rss() {
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1
    awk -F: '/Maximum resident set size/ {printf "%.1f\n", $2 / 1024}' "$work/time"
}

# Processor cores used by a running process over `span` seconds once it has run `settle`.
cores_of() {
    local pid=$1 a b
    sleep "$settle"
    a=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return
    sleep "$span"
    b=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return
    awk -v a="$a" -v b="$b" -v t="$tick" -v s="$span" 'BEGIN {printf "%.4f\n", (b - a) / t / s}'
}

# The game ends its runs itself (--seconds); the timeout only guards against a hang.
plain=("$bin" --prefs "$work/prefs.json" --no-ads --size 1280x720)
game=(timeout -k 2 60 "${plain[@]}")

# Milliseconds from launch until the game says it showed its first frame.
first_frame() {
    local begin end line
    begin=$(date +%s%N)
    while IFS= read -r line; do
        if [[ $line == *"window: first frame shown"* ]]; then
            end=$(date +%s%N)
            echo $(((end - begin) / 1000000))
            break
        fi
    done < <(exec "${game[@]}" --seconds 3 "$@" 2>&1)
    wait 2>/dev/null
}

# Milliseconds from the peer's launch until its window is mapped (it logs no first frame).
peer_first_window() {
    local begin end pid
    begin=$(date +%s%N)
    HOME=$work/peer USER=${USER:-bench} "$peer" >/dev/null 2>&1 &
    pid=$!
    started+=("$pid")
    timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo $(((end - begin) / 1000000))
}

collect() {  # name, then a command that prints one figure
    local name=$1
    shift
    for _ in $(seq "$runs"); do "$@"; done | median >"$work/$name"
}

cores_run() {  # seconds, then the game's arguments
    local pid
    "${plain[@]}" --seconds "$((settle + span + 1))" "$@" >/dev/null 2>&1 &
    pid=$!
    started+=("$pid")
    cores_of "$pid"
    wait "$pid" 2>/dev/null
}

peer_cores() {
    local pid
    mkdir -p "$work/peer"
    HOME=$work/peer USER=${USER:-bench} "$peer" >/dev/null 2>&1 &
    pid=$!
    started+=("$pid")
    cores_of "$pid"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

echo "windowed figures on $display at 1280x720, medians of $runs runs ($bin)"
collect rss_match peak_rss "${game[@]}" --level 1 --seconds 4
collect rss_menu peak_rss "${game[@]}" --scene Menu --seconds 4
collect cpu_table cores_run --level 1
collect cpu_menu cores_run --scene Menu
collect launch_level first_frame --level 1
collect launch_default first_frame

have_peer=
if [ "${WINDOWED_PEER:-1}" != 0 ] && [ -x "$peer" ] && command -v xdotool >/dev/null; then
    have_peer=1
    mkdir -p "$work/peer"
    collect peer_rss peak_rss env HOME="$work/peer" USER="${USER:-bench}" timeout -k 2 6 "$peer"
    collect peer_cpu peer_cores
    collect peer_launch peer_first_window
fi

row() {  # label, our figure's file, unit, the peer's figure's file or nothing
    local ours_value peer_value=- share=-
    ours_value=$(cat "$work/$2")
    if [ -n "$have_peer" ] && [ -n "${4:-}" ]; then
        peer_value=$(cat "$work/$4")
        share=$(awk -v a="$ours_value" -v b="$peer_value" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')
    fi
    printf "%-44s %10s %10s %8s  %s\n" "$1" "$ours_value" "$peer_value" "$share" "$3"
}

printf "%-44s %10s %10s %8s\n" "figure" "cushion" "peer" "ratio"
row "peak RSS, windowed match (level 1)" rss_match "MB" peer_rss
row "peak RSS, menu" rss_menu "MB"
row "CPU, still table" cpu_table "cores" peer_cpu
row "CPU, menu" cpu_menu "cores"
row "launch to first frame, --level 1" launch_level "ms (peer: window shown)" peer_launch
row "launch to first frame, default (Loading)" launch_default "ms"
