#!/usr/bin/env bash
# Cross-builds Qt's base for 64-bit Windows from Debian's source package
# (qt6-base), with Debian's own Qt as the host tools (moc, rcc, uic). Only
# what the program uses: Core, Gui, Widgets, PrintSupport and the Windows
# platform plugin, as shared DLLs; no OpenGL, network, SQL, D-Bus or tests.
# Tablet events are off: Debian's source has no bundled wintab headers.
#
# The prefix lives in the cache folder of build-deps.sh, named after the
# source version, the compiler and this script, and is reused when present:
#   build-qt.sh [CACHE]
# prints the prefix on its last line. Its time goes to CACHE/times-qt-<key>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-${WAKANTO_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wakanto-windows}}
jobs=${JOBS:-$(nproc)}

bash "$here/install-toolchain.sh" >&2
# The host tools must be of the very version being built.
host_tools=(qt6-base-dev qt6-base-dev-tools ninja-build)
missing=()
for p in "${host_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

version=$(apt-cache showsrc --only-source qt6-base 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
if [ "$version" != "$host_version" ]; then
  echo "qt6-base source $version differs from the host's qt6-base-dev $host_version" >&2
  exit 1
fi
key=$(printf '%s\n' "qt6-base $version" \
        "$(dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix)" \
        "$(cat "$0" "$here/../../cmake/mingw-w64.cmake")" | sha256sum | cut -c1-16)
prefix=$cache/qt-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache/qt-work-$key
times=$cache/times-qt-$key.log
mkdir -p "$work"
rm -rf "$prefix"
start=$SECONDS

cd "$work"
if [ ! -d qtbase ]; then
  apt-get source --download-only -qq qt6-base >/dev/null 2>&1 || true
  dpkg-source --no-check -x "$(ls qt6-base_*.dsc | head -n 1)" qtbase.part >/dev/null
  mv qtbase.part qtbase
fi
# Qt 6.4 keeps dynamicgl on without OpenGL, and the Windows platform plugin
# then refers to OpenGL code that is not built.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  qtbase/src/plugins/platforms/windows/qwindowswindow.cpp

# Where Debian keeps the host Qt: tools under /usr/lib/qt6, CMake files
# under the multiarch folder.
host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/Qt6HostInfo/Qt6HostInfoConfig.cmake$' | head -n 1)")")
off=(opengl vulkan network sql dbus testlib xml concurrent tabletevent sql_sqlite
     androiddeployqt macdeployqt windeployqt qmake
     zstd icu glib freetype fontconfig system_harfbuzz jpeg gif
     textmarkdownreader textmarkdownwriter textodfwriter
     accessibility_atspi_bridge directwrite directwrite3 evdev libinput mtdev tslib
     sessionmanager printpreviewdialog)
features=()
for f in "${off[@]}"; do features+=("-DFEATURE_$f=OFF"); done

# Bundled copies of the small libraries Windows lacks; the mingw zlib is used.
cmake -S qtbase -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/mingw-w64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR= \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DINPUT_pcre=qt -DINPUT_libpng=qt -DINPUT_doubleconversion=qt -DINPUT_harfbuzz=qt \
  -DFEATURE_system_zlib=ON -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON \
  "${features[@]}" >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; exit 1; }
printf '%5ss  %s\n' $((SECONDS - start)) "qt6-base $version: configure" | tee "$times" >&2

cmake --build build -j "$jobs" >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install build >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
printf '%5ss  %s\n' $((SECONDS - start)) "qt6-base $version: built and installed with -j$jobs" | tee -a "$times" >&2

mkdir -p "$prefix/licences"
cp qtbase/LICENSES/LGPL-3.0-only.txt "$prefix/licences/qt.txt" 2>/dev/null ||
  cp qtbase/LICENSE.LGPL3 "$prefix/licences/qt.txt" 2>/dev/null || true
touch "$prefix/.complete"
rm -rf "$work"
for old in "$cache"/qt-* "$cache"/times-qt-*.log; do
  case $old in *"$key"*) ;; *) rm -rf "$old" ;; esac
done
echo "$prefix"
