#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak: the program changes the wallpaper every 0.6 s (run mode 3, Minuten=0.01, random
# order) for ten minutes on an Xvfb screen of 1920 × 1080 with the bare X11 back end, from
# a folder of about 300 pictures of mixed formats and sizes (JPEG up to 6000 × 4000, PNG
# with alpha, GIF, one broken file, one picture deleted while the program runs). Prints,
# side by side after the first minute and at the end: changes done, resident memory, open
# file descriptors, the program's X resources (xrestop), root pixmaps alive,
# Wallpaper-*.bmp links left in the settings folder, error boxes open and errors written to
# stderr; then, per timed change, the time from the timer's tick to the root window showing
# the new picture (its _XROOTPMAP_ID changes), as median and 95th percentile.
# Usage: bench/soak.sh [--minutes N] (default 10, fractions allowed); BUILD_DIR (build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
MINUTES=10
while [ $# -gt 0 ]; do
    case $1 in
        --minutes) MINUTES=$2; shift 2 ;;
        *) echo "usage: $0 [--minutes N]" >&2; exit 2 ;;
    esac
done
TOTAL=$(awk -v m="$MINUTES" 'BEGIN { printf "%d", m * 60 }')
# The first column after a minute; in a short run after half of it.
FIRST=$((TOTAL < 120 ? TOTAL / 2 : 60))
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench
PICTURES=$CACHE/soak-pictures-300

scripts/setup --tests xrestop imagemagick x11-utils xdotool xvfb

# One picture: kind (jpeg, png with alpha, gif), size, two colours of a gradient.
make_picture() {
    local kind=$1 size=$2 from=$3 to=$4 out=$5
    case $kind in
        jpeg) convert -size "$size" "gradient:$from-$to" -quality 85 "$out.jpg" ;;
        png) convert -size "$size" "gradient:$from-none" "PNG32:$out.png" ;;
        gif) convert -size "$size" "gradient:$from-$to" -colors 64 "$out.gif" ;;
    esac
}
export -f make_picture

if [ ! -f "$PICTURES/.complete" ]; then
    echo "making 300 pictures in $PICTURES (once) ..."
    rm -rf "$PICTURES" && mkdir -p "$PICTURES/deep/er"
    # 6 JPEGs of 6000 × 4000, 144 JPEGs, 90 PNGs with alpha and 59 GIFs of 320 to 4000
    # pixels wide, in random colours; then one broken file.
    awk -v dir="$PICTURES" 'BEGIN {
        srand(7)
        split("red green blue yellow orange purple navy teal maroon olive gray white black pink", c)
        for (i = 1; i <= 299; i++) {
            kind = i <= 150 ? "jpeg" : i <= 240 ? "png" : "gif"
            w = int(320 + rand() * 3680); h = int(w * (0.5 + rand() * 0.5))
            if (i <= 6) { w = 6000; h = 4000 }
            sub_dir = i % 3 == 0 ? "/deep" : i % 5 == 0 ? "/deep/er" : ""
            printf "%s %dx%d %s %s %s%s/p%03d\n", kind, w, h, c[1 + int(rand() * 14)],
                   c[1 + int(rand() * 14)], dir, sub_dir, i
        }
    }' | xargs -P 2 -L 1 bash -c 'make_picture "$@"' _
    head -c 20000 /dev/urandom | cat <(printf '\xff\xd8\xff\xe0') - >"$PICTURES/broken.jpg"
    touch "$PICTURES/.complete"
fi

cmake --build "$BUILD_DIR" --target motivkarussell >/dev/null
scratch=$(mktemp -d)
pics=$scratch/pictures bin=$scratch/bin
cp -r "$PICTURES" "$pics"
cp "$pics/p002.jpg" "$pics/vanishing.jpg"
mkdir -p "$bin"
cp "$BUILD_DIR/motivkarussell" "$bin/"  # a writable program folder keeps the settings beside it
printf '[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=3\r\nMinuten=0.01\r\nSequentiell=0\r\nusedateiliste=0\r\nverzeichnis=%s/\r\nfilter=*.jpg;*.jpeg;*.png;*.gif\r\nQuietmode=1\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n' \
    "$pics" >"$bin/motivkarussell.ini"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export MOTIVKARUSSELL_DESKTOP=x11 DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
export LC_ALL=C.UTF-8 QT_LOGGING_RULES="motivkarussell.change.debug=true"
unset XDG_CURRENT_DESKTOP WAYLAND_DISPLAY
source "$root/scripts/xvfb-lib.sh"
start_xvfb 1920x1080x24

"$bin/motivkarussell" 2>"$scratch/program.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; kill "$XVFB_PID" 2>/dev/null; rm -rf "$scratch"' EXIT
# Each change of the root window's picture, with the moment it was seen; the spy can start
# once the first change has made the property (its first line is that change).
for _ in $(seq 300); do
    xprop -root _XROOTPMAP_ID 2>/dev/null | grep -q PIXMAP && break
    sleep 0.1
done
xprop -root -spy _XROOTPMAP_ID | while IFS= read -r line; do
    echo "$EPOCHREALTIME $line"
done >"$scratch/root.log" &

declare -A first last
sample() {
    local -n into=$1
    into[changes]=$(grep -c PIXMAP "$scratch/root.log" || true)
    into[rss]=$(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")
    into[fds]=$(ls "/proc/$pid/fd" | wc -l)
    # The program's own X client (named after its first window), and the clients that are
    # gone but left a root pixmap behind (retained, no window, no name).
    xrestop -b -m 1 >"$scratch/xrestop.txt" 2>/dev/null || true
    read -r into[xres] into[xpix] into[xbytes] into[rootpix] < <(awk '
        function flush() {
            if (name ~ /motivkarussell/) { res = n; pix = p; bytes = b }
            else if (name ~ /^<unknown>/ && base != "0" && w == 0 && p > 0) root++
        }
        /^[0-9]+ - / { flush(); name = $0; sub(/^[0-9]+ - /, "", name); n = p = b = w = 0 }
        /^\t(windows|GCs|fonts|pixmaps|pictures|glyphsets|colormaps|passive grabs|cursors|unknowns) *:/ {
            n += $NF }
        /^\twindows/ { w = $NF } /^\tpixmaps/ { p = $NF } /^\tpixmap bytes/ { b = $NF }
        /^\tres_base/ { base = $NF }
        END { flush(); printf "%d %d %d %d\n", res, pix, bytes, root }' "$scratch/xrestop.txt")
    into[links]=$(find "$bin" -maxdepth 1 -name 'Wallpaper-*.bmp' | wc -l)
    into[boxes]=$( (xdotool search --onlyvisible --name '^Motivkarussell$' 2>/dev/null || true) | wc -l)
    into[errors]=$(grep -c '^motivkarussell: ' "$scratch/program.log" || true)
}

echo "soak: ${TOTAL} s, a change every 0.6 s, $(find "$pics" -type f -not -name '.*' | wc -l) pictures"
sleep $((FIRST / 2))
rm "$pics/vanishing.jpg"
sleep $((FIRST - FIRST / 2))
sample first
sleep $((TOTAL - FIRST))
sample last
kill -0 "$pid"  # still running

row() { printf '%-40s %16s %16s\n' "$1" "$2" "$3"; }
row "" "after ${FIRST} s" "after ${TOTAL} s"
row "changes done" "${first[changes]}" "${last[changes]}"
row "resident memory" "${first[rss]}" "${last[rss]}"
row "open file descriptors" "${first[fds]}" "${last[fds]}"
row "X resources of the program" "${first[xres]}" "${last[xres]}"
row "X pixmaps of the program" "${first[xpix]}" "${last[xpix]}"
row "X pixmap bytes of the program" "${first[xbytes]}" "${last[xbytes]}"
row "root pixmaps alive (retained clients)" "${first[rootpix]}" "${last[rootpix]}"
row "Wallpaper-*.bmp links" "${first[links]}" "${last[links]}"
row "error boxes open" "${first[boxes]}" "${last[boxes]}"
row "errors written to stderr" "${first[errors]}" "${last[errors]}"

# Tick to picture: each tick of the change timer (the program's log) against the first
# change of the root window after it and before the next tick.
awk '
    FNR == NR { if ($1 == "tick") ticks[++t] = $2; next }
    /PIXMAP/ { seen[++s] = $1 * 1000 }
    END {
        j = 1
        for (i = 1; i <= t; i++) {
            while (j <= s && seen[j] < ticks[i]) j++
            if (j <= s && (i == t || seen[j] < ticks[i + 1])) print seen[j] - ticks[i]
            else missed++
        }
        print missed + 0 > "/dev/stderr"
    }' <(sed -n 's/^motivkarussell.change: //p' "$scratch/program.log") "$scratch/root.log" \
    2>"$scratch/missed.txt" | sort -n >"$scratch/latency.txt"
count=$(wc -l <"$scratch/latency.txt")
if [ "$count" -gt 0 ]; then
    median=$(awk -v n="$count" 'NR == int((n + 1) / 2) { printf "%.0f", $1 }' "$scratch/latency.txt")
    p95=$(awk -v n="$count" 'NR == int(n * 0.95 + 0.999) { printf "%.0f", $1 }' "$scratch/latency.txt")
    echo "tick to root window: ${count} timed changes, median ${median} ms, 95th percentile ${p95} ms;" \
        "$(cat "$scratch/missed.txt") ticks showed no new picture"
fi
