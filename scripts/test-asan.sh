#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# into its own folder and runs every test there. clang, since gcc folds some
# signed overflows away before its sanitizer sees them. LeakSanitizer runs where
# the platform gives it (Linux x86-64 does). The fuzz targets are built in the
# same tree (scripts/run-fuzz.sh runs them), on the same libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
jobs=${JOBS:-2}

bash scripts/configure-sanitizer-tree.sh "$build"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build" && ctest --output-on-failure -j "$jobs"
