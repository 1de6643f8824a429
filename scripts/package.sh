#!/usr/bin/env bash
# Builds the Debian package: a Release build of only what ships (no tests,
# benchmarks or fuzz targets) in its own folder, with Debian's standard build
# flags, packed by CPack; checked by scripts/check-package.sh and copied into
# the main build folder. With PACKAGE_BUILD the same as OUT, packs that tree
# as it is (it must have been configured with the package's flags; what CPack
# packs is what `cmake --install` installs, never a test or a benchmark).
#
#   scripts/package.sh [OUT] [PACKAGE_BUILD]     (defaults: build, build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build}
build=${2:-build-package}
jobs=${JOBS:-2}

# shellcheck source=scripts/package-flags.sh
. scripts/package-flags.sh
if [ "$build" = "$out" ]; then
  # Packing the tree the tests ran in (.ci/run): only if it was configured as
  # the package is built, with nothing left to compile.
  cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
  if [ "$(cached CMAKE_BUILD_TYPE)" != Release ] || [ "$(cached CMAKE_CXX_FLAGS)" != "$CXXFLAGS" ] \
     || [ "$(cached CMAKE_EXE_LINKER_FLAGS)" != "$LDFLAGS" ] || [ "$(cached WAKANTO_WERROR)" != ON ]; then
    echo "package: $build was not configured as the package is built (Release, scripts/package-flags.sh, -DWAKANTO_WERROR=ON)" >&2
    exit 1
  fi
else
  # shellcheck disable=SC2086  # CMAKE_FLAGS holds several words
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWAKANTO_WERROR=ON -DWAKANTO_BUILD_TESTS=OFF \
    -DWAKANTO_BUILD_BENCH=OFF ${CMAKE_FLAGS:-} >/dev/null
fi
cmake --build "$build" -j "$jobs"
rm -f "$build"/wakanto_*.deb
(cd "$build" && cpack -G DEB)
if [ "$build" != "$out" ]; then
  mkdir -p "$out"
  rm -f "$out"/wakanto_*.deb
  cp "$build"/wakanto_*.deb "$out"/
fi
bash scripts/check-package.sh "$out"/wakanto_*.deb
