#!/usr/bin/env bash
# make windows: cross-builds the Windows parts with mingw-w64 against the
# cross-built libraries (kept in a cache folder, see build-deps.sh), runs the
# Windows tests under Wine and packs the zip.  build.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc)}
times=$PWD/$build/windows-times.log

# Without the tool (WAKANTO_WINDOWS_TOOL=OFF) the tests need libsodium and
# GoogleTest alone.
tool=${WAKANTO_WINDOWS_TOOL:-ON}
libs="libsodium libzip libxml2 libxlsxwriter libical libintl googletest"
[ "$tool" = ON ] || libs="libsodium googletest"
# The Linux tool, where the Linux build has made it, checks the Windows tool's plans.
linux_tool=${WAKANTO_LINUX_TOOL:-$PWD/build/tools/wakanto-plan}
[ -x "$linux_tool" ] || linux_tool=""
start=$SECONDS
prefix=$(WAKANTO_WIN_LIBS=$libs bash scripts/windows/build-deps.sh | tail -n 1)
mkdir -p "$build"
printf '%5ss  %s\n' $((SECONDS - start)) "libraries ($prefix)" >"$times"

# Wine's own folder inside the build tree, made before the build, which runs
# the tool to make the sample plan; no display is needed for console
# programs, and Wine is not to offer to fetch Mono or Gecko.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true

start=$SECONDS
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DWAKANTO_WIN_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DWAKANTO_WERROR=ON -DWAKANTO_BUILD_GUI=OFF -DWAKANTO_BUILD_BENCH=OFF \
  -DWAKANTO_BUILD_TOOL="$tool" -DWAKANTO_LINUX_TOOL="$linux_tool" -DGTest_DIR="$prefix/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j "$jobs"
printf '%5ss  %s\n' $((SECONDS - start)) "build" >>"$times"

start=$SECONDS
(cd "$build" && ctest --output-on-failure)
printf '%5ss  %s\n' $((SECONDS - start)) "tests under Wine" >>"$times"

# The zip: the tool, its Polish messages, its licence files and the README.
exe=$build/tools/wakanto-plan.exe
if [ -f "$exe" ]; then
  # One program: it may load nothing but what every Windows has.
  foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
            grep -viE '^(kernel32|advapi32|msvcrt|ntdll|bcrypt|user32|shell32|ole32|ws2_32|crypt32)\.dll$' || true)
  if [ -n "$foreign" ]; then
    echo "wakanto-plan.exe needs DLLs that Windows does not have: $foreign" >&2
    exit 1
  fi
  version=$(sed -n 's/^project(Wakanto VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  pack=$build/wakanto-plan-$version-windows-x64
  rm -rf "$pack" "$pack.zip"
  mkdir -p "$pack/licences"
  cp "$exe" README.md "$pack/"
  cp -r "$build/share" "$pack/share"
  [ -f LICENSE ] && cp LICENSE "$pack/licences/wakanto.txt"
  cp -r "$prefix/licences/." "$pack/licences/"
  name=$(basename "$pack")
  (cd "$build" && zip -qr "$name.zip" "$name")
  echo "packed $pack.zip"
fi
cat "$times"
