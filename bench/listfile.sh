#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the list-file benchmark in Release and runs it: the program's list-file load and
# save against a std::getline / buffered-stream baseline, 100,000 entries by default.
# Usage: bench/listfile.sh [--entries N] [--rounds N]   (BUILD_DIR overrides build/, the release folder)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target listfile >/dev/null
exec "$build/bench/listfile" "$@"
