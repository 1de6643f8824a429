#!/usr/bin/env bash
# Builds the Debian package: a Release build of only what ships (no tests,
# benchmarks or fuzz targets) in its own folder, with Debian's standard build
# flags, packed by CPack; checked by scripts/check-package.sh and copied into
# the main build folder.
#
#   scripts/package.sh [OUT] [PACKAGE_BUILD]     (defaults: build, build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build}
build=${2:-build-package}
jobs=${JOBS:-2}

# Hardening as a Debian package is built (stack protector, fortified
# functions, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
# shellcheck disable=SC2086  # CMAKE_FLAGS holds several words
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWAKANTO_WERROR=ON -DWAKANTO_BUILD_TESTS=OFF \
  -DWAKANTO_BUILD_BENCH=OFF ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/wakanto_*.deb
(cd "$build" && cpack -G DEB)
mkdir -p "$out"
rm -f "$out"/wakanto_*.deb
cp "$build"/wakanto_*.deb "$out"/
bash scripts/check-package.sh "$out"/wakanto_*.deb
