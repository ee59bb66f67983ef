#!/usr/bin/env bash
# One wallpaper change against the root-window setters: a 6000 × 4000 JPEG on an Xvfb
# screen of 1920 × 1080, apply-once (KeepAspect/AlignCentre and NotStretched/AlignCentre)
# against xwallpaper, feh and hsetroot, centred, in one hyperfine run; then the peak
# memory of each (/usr/bin/time -f %M, the largest of several runs).
# BUILD_DIR (default build) names the release build that holds bench/apply-once.
# MONITORS=2 splits a 3840 × 1200 screen into two RandR monitors (1280 × 1024 at the left,
# lower down, and the primary 1920 × 1200 beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-30}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench
PHOTO=$CACHE/photo-6000x4000.jpg

# The peers and GNU time are only the benchmark's business.
scripts/setup xwallpaper feh hsetroot time hyperfine imagemagick

if [[ ! -s "$PHOTO" ]]; then
    echo "making $PHOTO ..."
    mkdir -p "$CACHE"
    convert -seed 7 -size 6000x4000 plasma:fractal -quality 90 "$PHOTO.tmp.jpg"
    mv "$PHOTO.tmp.jpg" "$PHOTO"
fi

cmake --build "$BUILD_DIR" --target apply-once >/dev/null
APPLY=$(cd "$BUILD_DIR/bench" && pwd)/apply-once

# The program's folders and the peers' files stay out of the user's home.
scratch=$(mktemp -d)
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export MOTIVKARUSSELL_DESKTOP=x11
source "$root/scripts/xvfb-lib.sh"
if [[ ${MONITORS:-1} == 2 ]]; then
    start_xvfb 3840x1200x24
    xrandr --setmonitor L 1280/338x1024/270+0+176 screen >/dev/null
    xrandr --setmonitor '*R' 1920/508x1200/318+1280+0 none >/dev/null
else
    start_xvfb 1920x1080x24
fi
trap 'kill "$XVFB_PID" 2>/dev/null; rm -rf "$scratch"' EXIT

names=("apply-once KeepAspect/AlignCentre" "apply-once NotStretched/AlignCentre"
       "xwallpaper --center" "feh --bg-center" "hsetroot -center")
commands=("$APPLY $PHOTO 1 2 0" "$APPLY $PHOTO 0 2 0" "xwallpaper --center $PHOTO"
          "feh --no-fehbg --bg-center $PHOTO" "hsetroot -center $PHOTO")

for command in "${commands[@]}"; do
    $command >/dev/null 2>&1 || { echo "failed: $command" >&2; exit 1; }
done

args=()
for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
hyperfine -N --warmup 3 --runs "$RUNS" --export-csv "$scratch/times.csv" "${args[@]}"

peak_kb() {
    local most=0 kb
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f %M -o "$scratch/peak" $1 >/dev/null 2>&1
        kb=$(tail -n1 "$scratch/peak")
        [ "$kb" -gt "$most" ] && most=$kb
    done
    echo "$most"
}

echo
printf '| %-38s | %10s | %14s | %14s | %14s |\n' command "mean (ms)" "÷ fastest peer" \
    "user+sys (ms)" "peak memory"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "------------" "----------------" \
    "----------------" "----------------"
mapfile -t means < <(tail -n +2 "$scratch/times.csv" | cut -d, -f2)
mapfile -t cpu < <(tail -n +2 "$scratch/times.csv" | awk -F, '{ print $5 + $6 }')
fastest_peer=$(printf '%s\n' "${means[@]:2}" | sort -g | head -n1)
lowest_peer=""
peaks=()
for i in "${!commands[@]}"; do
    peaks[$i]=$(peak_kb "${commands[$i]}")
    if [ "$i" -ge 2 ] && { [ -z "$lowest_peer" ] || [ "${peaks[$i]}" -lt "$lowest_peer" ]; }; then
        lowest_peer=${peaks[$i]}
    fi
done
for i in "${!commands[@]}"; do
    awk -v name="${names[$i]}" -v mean="${means[$i]}" -v fastest="$fastest_peer" \
        -v cpu="${cpu[$i]}" -v peak="${peaks[$i]}" \
        'BEGIN { printf "| %-38s | %10.1f | %14.2f | %14.1f | %11d KB |\n",
                 name, mean * 1000, mean / fastest, cpu * 1000, peak }'
done
echo
echo "ratio ≤ 1.00 against the fastest peer, peak memory ≤ $lowest_peer KB (the lowest peer's)."
