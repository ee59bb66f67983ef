# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmarks of one change: prepare_apply_once builds bench/apply-once in
# BUILD_DIR and sets APPLY to it, then puts the program's folders (and the peers' files)
# in a scratch folder, $scratch, out of the user's home, on the bare X11 back end, with
# scripts/xvfb-lib.sh sourced for start_xvfb. Names with a comma would break the CSV.
prepare_apply_once() {
    cmake --build "$BUILD_DIR" --target apply-once >/dev/null
    # shellcheck disable=SC2034  # used by the benchmark that sources this
    APPLY=$(cd "$BUILD_DIR/bench" && pwd)/apply-once
    scratch=$(mktemp -d)
    export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    export MOTIVKARUSSELL_DESKTOP=x11
    source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb-lib.sh"
}

# Runs each of `commands` once (a failure ends the benchmark), then times them side by
# side in one hyperfine run under the heading $1, labelled by `names`: sets `medians` and
# `cpu` (user + system), in seconds, in their order.
# shellcheck disable=SC2154  # commands and names are the caller's
time_side_by_side() {
    local command i
    for command in "${commands[@]}"; do
        $command >/dev/null 2>&1 || { echo "failed: $command" >&2; exit 1; }
    done
    echo
    echo "== $1"
    local args=()
    for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
    hyperfine -N --warmup 3 --runs "$RUNS" --export-csv "$scratch/times.csv" "${args[@]}" >/dev/null
    mapfile -t medians < <(tail -n +2 "$scratch/times.csv" | cut -d, -f4)
    mapfile -t cpu < <(tail -n +2 "$scratch/times.csv" | awk -F, '{ print $5 + $6 }')
}
