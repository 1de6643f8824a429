#!/usr/bin/env bash
# Configures the sanitizer tree (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): the whole project with its tests, and the fuzz
# targets on the same libraries. scripts/test-asan.sh and scripts/run-fuzz.sh
# both use it, so neither changes the tree the other built.
#
#   scripts/configure-sanitizer-tree.sh [BUILD]     (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiled as fuzzing builds usually are: -O1 with line tables only, which
# still gives every report its file and line, at less compile and link time
# than -O2 -g; linked with lld, a third of the time of ld.bfd on these tests.
flags="-O1 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ cmake -S . -B "${1:-build-asan}" -DWAKANTO_SANITIZE=ON -DWAKANTO_BUILD_FUZZ=ON \
  -DWAKANTO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld \
  >/dev/null
