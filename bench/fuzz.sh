#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target for longer than the smoke run of scripts/test:
#   bench/fuzz.sh [--minutes M]   (default 5 minutes per target)
set -euo pipefail
minutes=5
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    *) echo "usage: $0 [--minutes M]" >&2; exit 2 ;;
  esac
done
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
exec "$(dirname "${BASH_SOURCE[0]}")/../scripts/fuzz" --seconds "$seconds"
