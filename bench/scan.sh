#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the image-list scan against find on a generated tree of 100,000 files
# (2,000 folders of 50 files, mixed .jpg/.JPG/.jpeg/.png/.txt), then the sorted scan.
# BUILD_DIR (default build) names the release build that holds bench/scanfolder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TREE=${SCAN_TREE:-${XDG_CACHE_HOME:-$HOME/.cache}/motivkarussell-bench/tree}
RUNS=${RUNS:-20}
PAIRS=${PAIRS:-10}
# The sorted list compares by the user's locale; a German one by default.
SCAN_LOCALE=${SCAN_LOCALE:-de_DE.UTF-8}

if [[ ! -f "$TREE/.complete" ]]; then
    echo "making $TREE (100,000 files) ..."
    rm -rf "$TREE"
    extensions=(jpg JPG jpeg png txt)
    for group in $(seq -w 0 39); do
        for folder in $(seq -w 0 49); do
            dir="$TREE/Gruppe $group/Ordner $folder"
            mkdir -p "$dir"
            names=()
            for file in $(seq -w 0 49); do
                names+=("$dir/Bild_${group}_${folder}_$file.${extensions[$((10#$file % 5))]}")
            done
            touch "${names[@]}"
        done
    done
    touch "$TREE/.complete"
fi

cmake --build "$BUILD_DIR" --target scanfolder >/dev/null
TOOL="$BUILD_DIR/bench/scanfolder"
FILTER='*.jpg;*.jpeg;*.png'

# The same files, whatever the order.
if ! diff <(LC_ALL=$SCAN_LOCALE "$TOOL" "$TREE" "$FILTER" 2>/dev/null | sort) \
          <(find "$TREE" -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' | sort) >/dev/null; then
    echo "scanfolder and find disagree" >&2
    exit 1
fi

RESULT=$(mktemp)
trap 'rm -f "$RESULT"' EXIT
hyperfine --warmup 3 --runs "$RUNS" --export-json "$RESULT" \
    -n scan "env LC_ALL=$SCAN_LOCALE $TOOL '$TREE' '$FILTER'" \
    -n find "find '$TREE' -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png'" \
    -n sorted "env LC_ALL=$SCAN_LOCALE $TOOL '$TREE' '$FILTER' --sorted"

python3 - "$RESULT" <<'PY'
import json, sys
means = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"scan / find     = {means['scan'] / means['find']:.2f}  (goal <= 1.0)")
print(f"sorted / scan   = {means['sorted'] / means['scan']:.2f}  (goal <= 1.5)")
PY

# The sorted scan against the unsorted one run by run, the two in turn, so that a
# machine that slows down meanwhile weighs on both alike: elapsed time, and processor
# time (user + system), which other programs on a busy machine disturb less.
LC_ALL=$SCAN_LOCALE python3 - "$PAIRS" "$TOOL" "$TREE" "$FILTER" <<'PY'
import resource, subprocess, sys, time
pairs, command = int(sys.argv[1]), sys.argv[2:]

def run(extra):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command + extra, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    elapsed = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return elapsed, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

wall, cpu = [], []
for _ in range(pairs):
    unsorted, sorted_ = run([]), run(["--sorted"])
    wall.append(sorted_[0] / unsorted[0])
    cpu.append(sorted_[1] / unsorted[1])
for name, ratios in (("elapsed", wall), ("processor", cpu)):
    print(f"sorted / scan run by run, {name:9}: " + " ".join(f"{r:.2f}" for r in ratios)
          + f"  (largest {max(ratios):.2f})")
print("goal: <= 1.5 in every run")
PY
