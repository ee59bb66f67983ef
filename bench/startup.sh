#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and idle: the program with a list file of 100,000 entries in run mode 1 on an
# Xvfb screen of 1920 × 1080 with a tray host. Measures the time from process start to the
# new wallpaper on the root window (its _XROOTPMAP_ID changes), and the same for apply-once
# on the same picture, taking turns, for a large and a small JPEG. Then a copy started by
# the autostart entry in run mode 3 with a 60-minute interval, its window never shown:
# resident memory, and wake-ups (voluntary context switches of all threads) over
# IDLE_SECONDS; both again once the window has been shown and hidden; side by side with
# Variety started on the same folder (as the unprivileged user nobody, with its own home
# and a private D-Bus session).
# BUILD_DIR (default build) names the release build; RUNS start-ups; IDLE_SECONDS (120).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-10}
IDLE_SECONDS=${IDLE_SECONDS:-120}
ENTRIES=100000
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench

# The peers and tools are only the benchmark's business.
"$(dirname "${BASH_SOURCE[0]}")/../scripts/setup" --tests variety trayer hyperfine imagemagick x11-utils x11-xserver-utils xdotool dbus util-linux

# The large JPEG shares apply.sh's cache; the small one shows the fixed cost.
PICTURES=(
    "photo-6000x4000.jpg|-seed 7 -size 6000x4000 plasma:fractal -quality 90"
    "tiny-64x48.jpg|-seed 9 -size 64x48 plasma:fractal -quality 92"
)
source "$(dirname "${BASH_SOURCE[0]}")/pictures.sh"
make_pictures "${PICTURES[@]}"

cmake --build "$BUILD_DIR" --target motivkarussell apply-once >/dev/null
PROGRAM=$(cd "$BUILD_DIR" && pwd)/motivkarussell
APPLY=$(cd "$BUILD_DIR/bench" && pwd)/apply-once

# Everything lives in a scratch folder that Variety's user may read.
scratch=$(mktemp -d)
chmod 755 "$scratch"
pics=$scratch/pictures
bin=$scratch/bin
mkdir -p "$pics" "$bin"
# 100,000 names of one picture (two copies: a file takes at most 65,000 links): every pick
# is a real file, and the folder costs no space. The list names them in order.
list_of() {
    rm -rf "$pics" "$scratch/sources" && mkdir -p "$pics" "$scratch/sources"
    cp "$1" "$scratch/sources/0.jpg"
    cp "$1" "$scratch/sources/1.jpg"
    perl -e 'for my $i (1 .. $ARGV[0]) {
                 my $name = sprintf("%s/photo-%06d.jpg", $ARGV[2], $i);
                 link(sprintf("%s/%d.jpg", $ARGV[1], $i % 2), $name) or die "$name: $!";
                 print "$name\r\n";
             }' "$ENTRIES" "$scratch/sources" "$pics" >"$bin/Wallpaper.list"
}
cp "$PROGRAM" "$bin/motivkarussell"  # a writable program folder keeps the settings beside it
# write_settings RUNMODE
write_settings() {
    printf '[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=%s\r\nbildoptionen=1\r\nstrecken=1\r\nusedateiliste=1\r\nverzeichnis=%s/\r\nMinuten=60\r\nQuietmode=1\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n' \
        "${1:-1}" "$pics" >"$bin/motivkarussell.ini"
}

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export MOTIVKARUSSELL_DESKTOP=x11 DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP WAYLAND_DISPLAY
source "$root/scripts/xvfb-lib.sh"
start_xvfb 1920x1080x24
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
tray_pid=$!
variety_pid=""
cleanup() {
    [ -n "$variety_pid" ] && kill "$variety_pid" 2>/dev/null
    kill "$tray_pid" "$XVFB_PID" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
sleep 1

# Milliseconds from the start of a command to the next change of the root window's
# _XROOTPMAP_ID. xprop -spy reports the change as an X event, so nothing polls for it
# and takes a core from the command measured. The command is then ended.
until_root_changes_ms() {
    local fifo=$scratch/spy.fifo line t0 t1 pid spy
    rm -f "$fifo" && mkfifo "$fifo"
    stdbuf -oL xprop -root -spy _XROOTPMAP_ID >"$fifo" 2>/dev/null &
    spy=$!
    exec 5<"$fifo"
    read -r line <&5  # the value before the start
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    if ! read -r -t 10 line <&5; then
        echo "no change of the root window within 10 s: $*" >&2
        exit 1
    fi
    t1=$(date +%s%N)
    kill "$spy" 2>/dev/null || true
    exec 5<&-
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

rows=()
for entry in "${PICTURES[@]}"; do
    name=${entry%%|*}
    list_of "$CACHE/$name"
    echo "start-up to the changed wallpaper, $name, $RUNS runs each, list of $ENTRIES entries ..."
    write_settings
    until_root_changes_ms "$bin/motivkarussell" >/dev/null  # warm the caches
    program_times=()
    apply_times=()
    for _ in $(seq "$RUNS"); do
        write_settings
        program_times+=("$(until_root_changes_ms "$bin/motivkarussell")")
        apply_times+=("$(until_root_changes_ms "$APPLY" "$pics/photo-000001.jpg" 1 1 0)")
    done
    startup_median=$(printf '%s\n' "${program_times[@]}" | median)
    apply_median=$(printf '%s\n' "${apply_times[@]}" | median)
    # apply-once as a whole process too: its exit comes after the root window has changed.
    hyperfine -N --warmup 2 --runs "$RUNS" --export-csv "$scratch/apply.csv" \
        -n apply-once "$APPLY $pics/photo-000001.jpg 1 1 0" >/dev/null
    apply_process=$(tail -n1 "$scratch/apply.csv" | cut -d, -f4 | awk '{ printf "%.1f", $1 * 1000 }')
    rows+=("$name|$startup_median|$apply_median|$apply_process")
    echo "  $name: start-up $startup_median ms, apply-once $apply_median ms (whole process $apply_process ms)"
done

# Resident memory (KB) of a process and its children, and the voluntary context switches
# (its wake-ups: the involuntary ones are the machine's load) of all their threads.
rss_kb() {
    local total=0 pid
    for pid in "$@"; do
        total=$((total + $(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)))
    done
    echo "$total"
}
switches() {
    local total=0 pid task
    for pid in "$@"; do
        for task in /proc/"$pid"/task/*/status; do
            total=$((total + $(awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }' "$task" 2>/dev/null || echo 0)))
        done
    done
    echo "$total"
}
tree_pids() { echo "$1" $(pgrep -P "$1" || true); }
# Wake-ups per minute of the processes over IDLE_SECONDS, after a few seconds to settle.
wakeups_per_minute() {
    local before after
    sleep 5
    before=$(switches "$@")
    sleep "$IDLE_SECONDS"
    after=$(switches "$@")
    awk -v d=$((after - before)) -v t="$IDLE_SECONDS" 'BEGIN { printf "%.2f", d * 60 / t }'
}

echo "started by the autostart entry in run mode 3, $IDLE_SECONDS s idle in the tray ..."
write_settings 3
"$bin/motivkarussell" -auto >/dev/null 2>&1 &
program_pid=$!
program_wakeups=$(wakeups_per_minute "$program_pid")
program_rss=$(rss_kb "$program_pid")
windows_before=$({ xdotool search --name "^Einstellungen Motivkarussell$" 2>/dev/null || true; } | wc -l)
echo "the window shown by a second start and hidden again, $IDLE_SECONDS s idle ..."
"$bin/motivkarussell" -show >/dev/null 2>&1 || true
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Einstellungen Motivkarussell$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
# Hidden to the tray by its OK button (at 9, 408, 70 × 30): without a window manager
# nothing would minimise it.
if [ -n "$window" ]; then
    xdotool mousemove --window "$window" 44 423 click 1
    sleep 1
    if xdotool search --onlyvisible --name "^Einstellungen Motivkarussell$" >/dev/null 2>&1; then
        echo "the window did not hide" >&2
    fi
else
    echo "the window did not show" >&2
fi
shown_wakeups=$(wakeups_per_minute "$program_pid")
shown_rss=$(rss_kb "$program_pid")
kill -TERM "$program_pid"
wait "$program_pid" || true

echo "Variety on the same folder, $IDLE_SECONDS s idle ..."
vhome=$scratch/variety-home
mkdir -p "$vhome/.config/variety" "$scratch/variety-runtime"
cat >"$vhome/.config/variety/variety.conf" <<EOF
change_on_start = False
change_enabled = False
download_enabled = False
quotes_enabled = False
clock_enabled = False
[sources]
src1 = True|folder|$pics
EOF
chown -R nobody:nogroup "$vhome" "$scratch/variety-runtime"
chmod 700 "$scratch/variety-runtime"
xhost +local: >/dev/null 2>&1 || true
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$vhome" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$scratch/variety-runtime" dbus-run-session -- variety >/dev/null 2>&1 &
variety_pid=$!
sleep 5
variety_main=$(pgrep -u nobody -f '/usr/bin/variety' | head -n1 || true)
if [ -z "$variety_main" ]; then
    echo "variety did not start" >&2
    variety_rss="n/a"
    variety_wakeups="n/a"
else
    # shellcheck disable=SC2046  # a list of process ids
    variety_wakeups=$(wakeups_per_minute $(tree_pids "$variety_main"))
    variety_rss=$(rss_kb $(tree_pids "$variety_main"))
fi

echo
printf '| %-44s | %14s |\n' measure value
printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "----------------"
for row in "${rows[@]}"; do
    IFS='|' read -r name startup_median apply_median apply_process <<<"$row"
    printf '| %-44s | %11s ms |\n' "$name: start-up to changed wallpaper" "$startup_median"
    printf '| %-44s | %11s ms |\n' "$name: apply-once to changed wallpaper" "$apply_median"
    printf '| %-44s | %14s |\n' "$name: ratio (goal <= 1.2)" "$(awk -v a="$startup_median" -v b="$apply_median" 'BEGIN { printf "%.2f", a / b }')"
    printf '| %-44s | %11s ms |\n' "$name: apply-once whole process" "$apply_process"
done
printf '| %-44s | %11s KB |\n' "idle, window never shown (goal <= 28 MB)" "$program_rss"
printf '| %-44s | %14s |\n' "settings windows before -show (goal 0)" "$windows_before"
printf '| %-44s | %11s KB |\n' "idle, window shown and hidden again" "$shown_rss"
printf '| %-44s | %11s KB |\n' "idle resident memory, Variety" "$variety_rss"
if [ "$variety_rss" != "n/a" ]; then
    printf '| %-44s | %14s |\n' "memory ratio (goal < 0.33)" "$(awk -v a="$program_rss" -v b="$variety_rss" 'BEGIN { printf "%.2f", a / b }')"
fi
printf '| %-44s | %14s |\n' "wake-ups per minute, window never shown" "$program_wakeups"
printf '| %-44s | %14s |\n' "wake-ups per minute, window shown and hidden" "$shown_wakeups"
printf '| %-44s | %14s |\n' "wake-ups per minute idle, Variety" "$variety_wakeups"
echo "Goal: wake-ups per minute hidden <= 1 (voluntary context switches over $IDLE_SECONDS s)."
