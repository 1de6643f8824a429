#!/usr/bin/env bash
# Runs the program on a fresh copy of the bundled sample plan.
set -euo pipefail
build=${1:-build}
echo "The windows are not built yet; nothing to open." >&2
