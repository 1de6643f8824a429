#!/usr/bin/env bash
# make windows: cross-builds the Windows parts with mingw-w64 against the
# cross-built libraries (kept in a cache folder, see build-deps.sh), runs the
# Windows tests under Wine and packs the zip.  build.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc)}
times=$PWD/$build/windows-times.log

# Without the tool the tests need libsodium and GoogleTest alone.
tool=${WAKANTO_WINDOWS_TOOL:-OFF}
libs="libsodium googletest"
[ "$tool" = OFF ] || libs="libsodium libzip libxml2 libxlsxwriter libical libintl googletest"
start=$SECONDS
prefix=$(WAKANTO_WIN_LIBS=$libs bash scripts/windows/build-deps.sh | tail -n 1)
mkdir -p "$build"
printf '%5ss  %s\n' $((SECONDS - start)) "libraries ($prefix)" >"$times"

start=$SECONDS
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DWAKANTO_WIN_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DWAKANTO_WERROR=ON -DWAKANTO_BUILD_GUI=OFF -DWAKANTO_BUILD_BENCH=OFF \
  -DWAKANTO_BUILD_TOOL="$tool" -DGTest_DIR="$prefix/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j "$jobs"
printf '%5ss  %s\n' $((SECONDS - start)) "build" >>"$times"

# Wine's own folder inside the build tree; no display is needed for
# console programs, and Wine is not to offer to fetch Mono or Gecko.
start=$SECONDS
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
(cd "$build" && ctest --output-on-failure)
printf '%5ss  %s\n' $((SECONDS - start)) "tests under Wine" >>"$times"

# The zip: the tool, its licence files and the README.
exe=$build/tools/wakanto-plan.exe
if [ -f "$exe" ]; then
  version=$(sed -n 's/^project(Wakanto VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  pack=$build/wakanto-plan-$version-windows-x64
  rm -rf "$pack" "$pack.zip"
  mkdir -p "$pack/licences"
  cp "$exe" README.md "$pack/"
  [ -f LICENSE ] && cp LICENSE "$pack/licences/wakanto.txt"
  cp -r "$prefix/licences/." "$pack/licences/"
  name=$(basename "$pack")
  (cd "$build" && zip -qr "$name.zip" "$name")
  echo "packed $pack.zip"
fi
cat "$times"
