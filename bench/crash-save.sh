#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the crash-save benchmark in Release and runs it twice: the settings window is
# killed with SIGKILL at random moments while it saves (KILLS times, 1000 by default),
# first with its files in an ordinary folder, then on a small tmpfs that is filled before
# each start so that saves run out of space now and then (needs root for the mount).
# After each kill the settings file must parse and hold one save's values in full, the
# backup and the list file must be whole, and a restart must remove the temporary files the
# kills left. Prints the counts of each run.
# Usage: bench/crash-save.sh [KILLS]   (BUILD_DIR overrides build/, the release folder)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
kills=${1:-1000}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target crash-save >/dev/null
work=$(mktemp -d)
trap 'umount "$work/tmpfs" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== ordinary folder, $kills kills"
"$build/bench/crash-save" run "$work/folder" "$kills"

echo "== nearly full 1 MiB tmpfs, $kills kills"
mkdir "$work/tmpfs"
if mount -t tmpfs -o size=1m tmpfs "$work/tmpfs" 2>/dev/null; then
    "$build/bench/crash-save" run "$work/tmpfs/settings" "$kills" --fill
else
    echo "skipped: mounting a tmpfs needs root"
fi
