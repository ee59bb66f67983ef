# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts and tests: start_xvfb starts a virtual X display that keeps the
# root window's picture (-noreset) and exports DISPLAY; it stops when the shell exits.
start_xvfb() {
    local size=${1:-1920x1080x24}
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$size" 3>"$fdfile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
}
