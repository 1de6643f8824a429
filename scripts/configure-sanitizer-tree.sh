#!/usr/bin/env bash
# Configures the sanitizer tree (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): the whole project with its tests, and the fuzz
# targets on the same libraries. scripts/test-asan.sh and scripts/run-fuzz.sh
# both use it, so neither changes the tree the other built.
#
#   scripts/configure-sanitizer-tree.sh [BUILD]     (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B "${1:-build-asan}" -DWAKANTO_SANITIZE=ON -DWAKANTO_BUILD_FUZZ=ON \
  -DWAKANTO_BUILD_BENCH=OFF >/dev/null
