#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One wallpaper change against the root-window setters on an Xvfb screen of 1920 × 1080:
# apply-once (KeepAspect/AlignCentre) against xwallpaper, feh and hsetroot, centred, one
# hyperfine run per picture, then the peak memory of each (/usr/bin/time -f %M, the
# largest of several runs). The pictures: a 6000 × 4000 JPEG (quality 90), a 6000 × 4000
# JPEG of high entropy (quality 92), a 4000 × 3000 PNG of 16 bits a channel, a 4000 × 3000
# 8-bit PNG like a photo, a 3840 × 2160 8-bit PNG like a screenshot (a gradient desktop
# with flat windows and one picture) and a 64 × 48 JPEG, where the fixed costs of a change
# show.
# BUILD_DIR (default build) names the release build that holds bench/apply-once; RUNS;
# ONLY (an extended regular expression) keeps the pictures whose names match it.
# MONITORS=2 splits a 3840 × 1200 screen into two RandR monitors (1280 × 1024 at the left,
# lower down, and the primary 1920 × 1200 beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-20}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench

# The peers and GNU time are only the benchmark's business.
scripts/setup --tests xwallpaper feh hsetroot time hyperfine imagemagick

# name, then how ImageMagick makes it
pictures=(
    "photo-6000x4000.jpg|-seed 7 -size 6000x4000 plasma:fractal -quality 90"
    "fractal-6000x4000.jpg|-seed 3 -size 6000x4000 plasma:fractal -quality 92"
    "fractal-4000x3000.png|-seed 5 -size 4000x3000 plasma:fractal"
    "photo-4000x3000.png|-seed 6 -size 4000x3000 plasma:fractal -blur 0x1 -depth 8"
    "screenshot-3840x2160.png|-size 3840x2160 gradient:#203a5c-#7fa6c9 ( -size 1600x1000 xc:#f4f4f4 ) -geometry +240+180 -composite ( -size 1400x900 xc:#2b2b2b ) -geometry +2100+700 -composite ( -seed 4 -size 900x600 plasma:fractal ) -geometry +500+1300 -composite -depth 8"
    "tiny-64x48.jpg|-seed 9 -size 64x48 plasma:fractal -quality 92"
)
if [ -n "${ONLY:-}" ]; then
    mapfile -t pictures < <(printf '%s\n' "${pictures[@]}" | grep -E -- "^[^|]*(${ONLY})")
fi
source "$(dirname "${BASH_SOURCE[0]}")/pictures.sh"
make_pictures "${pictures[@]}"

source "$root/bench/apply-lib.sh"
prepare_apply_once
if [[ ${MONITORS:-1} == 2 ]]; then
    start_xvfb 3840x1200x24
    xrandr --setmonitor L 1280/338x1024/270+0+176 screen >/dev/null
    xrandr --setmonitor '*R' 1920/508x1200/318+1280+0 none >/dev/null
else
    start_xvfb 1920x1080x24
fi
trap 'kill "$XVFB_PID" 2>/dev/null; rm -rf "$scratch"' EXIT

names=("apply-once" "xwallpaper --center" "feh --bg-center" "hsetroot -center")

peak_kb() {
    local most=0 kb
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f %M -o "$scratch/peak" "$@" >/dev/null 2>&1
        kb=$(tail -n1 "$scratch/peak")
        [ "$kb" -gt "$most" ] && most=$kb
    done
    echo "$most"
}

summary=()
for entry in "${pictures[@]}"; do
    picture=$CACHE/${entry%%|*}
    commands=("$APPLY $picture 1 2 0" "xwallpaper --center $picture"
              "feh --no-fehbg --bg-center $picture" "hsetroot -center $picture")
    time_side_by_side "${entry%%|*}"
    fastest=$(printf '%s\n' "${medians[@]:1}" | sort -g | head -n1)
    # Processor time is what a busy machine disturbs least.
    least_cpu=$(printf '%s\n' "${cpu[@]:1}" | sort -g | head -n1)
    peaks=()
    lowest=""
    for i in "${!commands[@]}"; do
        # shellcheck disable=SC2086  # a command is a list of words
        peaks[$i]=$(peak_kb ${commands[$i]})
        if [ "$i" -ge 1 ] && { [ -z "$lowest" ] || [ "${peaks[$i]}" -lt "$lowest" ]; }; then
            lowest=${peaks[$i]}
        fi
    done
    printf '| %-22s | %12s | %14s | %14s | %14s | %14s |\n' command "median (ms)" \
        "÷ fastest peer" "user+sys (ms)" "÷ least peer" "peak memory"
    printf '|%s|%s|%s|%s|%s|%s|\n' "------------------------" "--------------" \
        "----------------" "----------------" "----------------" "----------------"
    for i in "${!commands[@]}"; do
        awk -v name="${names[$i]}" -v median="${medians[$i]}" -v fastest="$fastest" \
            -v cpu="${cpu[$i]}" -v least="$least_cpu" -v peak="${peaks[$i]}" \
            'BEGIN { printf "| %-22s | %12.1f | %14.2f | %14.1f | %14.2f | %11d KB |\n",
                     name, median * 1000, median / fastest, cpu * 1000, cpu / least, peak }'
    done
    summary+=("$(awk -v p="${entry%%|*}" -v a="${medians[0]}" -v f="$fastest" -v c="${cpu[0]}" \
        -v lc="$least_cpu" -v m="${peaks[0]}" -v l="$lowest" \
        'BEGIN { printf "%-22s time ÷ fastest peer %.2f (processor time %.2f), peak ÷ lowest peer %.2f",
                 p, a / f, c / lc, m / l }')")
done
echo
echo "Goals: time ÷ fastest peer ≤ 0.85 on the JPEGs and the 16-bit PNG, ≤ 0.60 on the 8-bit"
echo "PNGs; peak ÷ lowest peer ≤ 1.00 on every large picture; ≤ 1.50 against xwallpaper on the"
echo "64 × 48 one. Machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${summary[@]}"
