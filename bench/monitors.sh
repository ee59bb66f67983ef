#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A picture of its own on each monitor against one picture, bare X11, in one hyperfine run
# per picture pair: one 1920 × 1080 monitor with a picture; two 1920 × 1080 monitors
# side by side (a 3840 × 1080 screen split by RandR) with the same picture on both (the
# option off); and the two monitors with a picture each. One monitor is timed with each of
# the two pictures, as they differ in cost: the cost of the option is the last row against
# the mean of those two. Pictures: two 6000 × 4000 JPEGs, two 4000 × 3000 PNGs, two
# 64 × 48 JPEGs. BUILD_DIR (default build) holds bench/apply-once; RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-15}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench

scripts/setup --tests hyperfine imagemagick

pictures=(
    "photo-6000x4000.jpg|-seed 7 -size 6000x4000 plasma:fractal -quality 90"
    "fractal-6000x4000.jpg|-seed 3 -size 6000x4000 plasma:fractal -quality 92"
    "fractal-4000x3000.png|-seed 5 -size 4000x3000 plasma:fractal"
    "photo-4000x3000.png|-seed 11 -size 4000x3000 plasma:fractal"
    "tiny-64x48.jpg|-seed 9 -size 64x48 plasma:fractal -quality 92"
    "tiny2-64x48.jpg|-seed 13 -size 64x48 plasma:fractal -quality 92"
)
source "$root/bench/pictures.sh"
make_pictures "${pictures[@]}"

source "$root/bench/apply-lib.sh"
prepare_apply_once
start_xvfb 1920x1080x24
one_display=$DISPLAY one_pid=$XVFB_PID
start_xvfb 3840x1080x24
two_display=$DISPLAY two_pid=$XVFB_PID
xrandr --setmonitor L 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor '*R' 1920/508x1080/286+1920+0 none >/dev/null
trap 'kill "$one_pid" "$two_pid" 2>/dev/null; rm -rf "$scratch"' EXIT

pairs=("photo-6000x4000.jpg fractal-6000x4000.jpg" "fractal-4000x3000.png photo-4000x3000.png"
       "tiny-64x48.jpg tiny2-64x48.jpg")
summary=()
for pair in "${pairs[@]}"; do
    read -r first second <<<"$pair"
    first=$CACHE/$first second=$CACHE/$second
    names=("one monitor first picture" "one monitor second picture" "two monitors one picture"
           "two monitors a picture each")
    commands=("env DISPLAY=$one_display $APPLY $first 1 2 0"
              "env DISPLAY=$one_display $APPLY $second 1 2 0"
              "env DISPLAY=$two_display $APPLY $first 1 2 0"
              "env DISPLAY=$two_display $APPLY $first 1 2 0 $second")
    time_side_by_side "$pair"
    one=$(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { print (a + b) / 2 }')
    printf '| %-30s | %12s | %14s | %14s |\n' command "median (ms)" "÷ one monitor" "user+sys (ms)"
    printf '|%s|%s|%s|%s|\n' "--------------------------------" "--------------" \
        "----------------" "----------------"
    for i in "${!commands[@]}"; do
        awk -v name="${names[$i]}" -v median="${medians[$i]}" -v one="$one" \
            -v cpu="${cpu[$i]}" \
            'BEGIN { printf "| %-30s | %12.1f | %14.2f | %14.1f |\n",
                     name, median * 1000, median / one, cpu * 1000 }'
    done
    summary+=("$(awk -v p="$pair" -v a="${medians[3]}" -v o="$one" \
        'BEGIN { printf "%-44s a picture each ÷ one monitor %.2f", p, a / o }')")
done
echo
echo "Goal: a picture each on two monitors ≤ 1.60 × one monitor. Machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${summary[@]}"
