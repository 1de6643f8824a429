#!/usr/bin/env bash
# Opens a fresh copy of the bundled sample plan: the program rewrites the file
# it opens, so the sample itself is never handed to it. Without the windows or
# without a display, the copy is shown with "wakanto-plan show".
set -euo pipefail
build=${1:-build}
sample="$build/examples/sample.kwgu"
if [ ! -f "$sample" ]; then
  echo "run-sample: $sample is missing; build first (make build)" >&2
  exit 1
fi

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/wakanto-run.XXXXXX")
copy="$run_dir/sample.kwgu"
cp "$sample" "$copy"
password=$(head -n 1 "$build/examples/sample-password.txt" 2>/dev/null || echo "see README.md")
echo "Sample plan copied to $copy (password: $password)"

if [ -x "$build/ui/wakanto" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-sample: no display to open the window on (DISPLAY is not set); showing the plan instead" >&2
  else
    exec "$build/ui/wakanto" "$copy"
  fi
fi
exec "$build/tools/wakanto-plan" show "$copy"
