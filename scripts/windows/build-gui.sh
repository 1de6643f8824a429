#!/usr/bin/env bash
# make windows-gui: the program for Windows. Cross-builds `wakanto.exe` and
# its modules against the cross-built libraries (build-deps.sh) and Qt
# (build-qt.sh), both kept in the cache folder; lays it out with Qt's DLLs,
# the platform plugin and the compiler's runtime DLLs; packs the installer
# with makensis; and runs the smoke test under Wine and Xvfb.
#   build-gui.sh [BUILD]     (WAKANTO_GUI_SMOKE=0 leaves the smoke test out)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=${1:-build-windows-gui}
jobs=${JOBS:-$(nproc)}
mkdir -p "$build"
build=$(cd "$build" && pwd)
times=$build/windows-gui-times.log
: >"$times"
note() { printf '%5ss  %s\n' $((SECONDS - $1)) "$2" | tee -a "$times"; }

for p in nsis xvfb xdotool openbox imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done

start=$SECONDS
prefix=$(bash scripts/windows/build-deps.sh | tail -n 1)
note $start "libraries ($prefix)"
start=$SECONDS
qt=$(bash scripts/windows/build-qt.sh | tail -n 1)
note $start "Qt ($qt)"

# For the build machine: render_pictures (the cross build's Qt has no SVG),
# and the tool that reads the smoke test's plan back.
start=$SECONDS
cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=Release -DWAKANTO_BUILD_TESTS=OFF -DWAKANTO_BUILD_BENCH=OFF \
  >"$build/host-configure.log"
cmake --build "$build/host" -j "$jobs" --target render_pictures wakanto-plan
note $start "build machine's render_pictures and wakanto-plan"

start=$SECONDS
cross=$build/cross
# Debian's Qt as the host tools, its CMake files under the multiarch folder.
host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/Qt6HostInfo/Qt6HostInfoConfig.cmake$' | head -n 1)")")
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" -DWAKANTO_WIN_PREFIX="$prefix" \
  -DWAKANTO_WIN_QT="$qt" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DCMAKE_BUILD_TYPE=Release -DWAKANTO_WERROR=ON \
  -DWAKANTO_BUILD_GUI=ON -DWAKANTO_BUILD_TOOL=OFF -DWAKANTO_BUILD_BENCH=OFF -DGTest_DIR="$prefix/lib/cmake/GTest" \
  -DWAKANTO_HOST_RENDER_PICTURES="$build/host/ui/render_pictures" >"$build/cross-configure.log"
cmake --build "$cross" -j "$jobs" --target wakanto wakanto_print_module wakanto_calendar_file_module ui_tests
note $start "wakanto.exe and ui_tests.exe"

# The module loading's own tests under Wine, before anything is packed.
start=$SECONDS
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || DISPLAY= wineboot --init >/dev/null 2>&1 || true
(cd "$cross" && DISPLAY= ctest -R '^ui_tests$' --output-on-failure)
note $start "ui_tests under Wine"

# The installed layout: the program, its modules, Qt's DLLs and plugins, and
# the compiler's runtime, which Qt's DLLs link to.
version=$(sed -n 's/^project(Wakanto VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
layout=$build/Wakanto
rm -rf "$layout"
mkdir -p "$layout/modules" "$layout/platforms" "$layout/styles" "$layout/translations" "$layout/licences"
cp "$cross/wakanto.exe" "$layout/"
cp "$cross/modules/print.dll" "$cross/modules/calendar-file.dll" "$layout/modules/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do cp "$qt/bin/$dll.dll" "$layout/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$layout/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$layout/styles/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$layout/"
done
# Symbols are of no use to the user (Debian's libstdc++ DLL carries 20 MB).
x86_64-w64-mingw32-strip --strip-unneeded "$layout"/*.exe "$layout"/*.dll "$layout"/*/*.dll
# Qt's own texts in Polish (file dialogs, buttons): the .qm files are the
# same on every system.
cp /usr/share/qt6/translations/qtbase_pl.qm "$layout/translations/" 2>/dev/null ||
  echo "qtbase_pl.qm missing (package qt6-translations-l10n): Qt's own texts stay English" >&2
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$layout/qt.conf"
cp "$cross/ui/wakanto.ico" "$layout/"
[ -f LICENSE ] && cp LICENSE "$layout/licences/wakanto.txt"
cp -r "$prefix/licences/." "$qt/licences/." "$layout/licences/"

start=$SECONDS
installer=$build/wakanto-$version-windows-x64.exe
makensis -V2 -DVERSION="$version" -DLAYOUT="$layout" -DOUTFILE="$installer" scripts/windows/wakanto.nsi
note $start "installer $(basename "$installer")"

if [ "${WAKANTO_GUI_SMOKE:-1}" != 0 ]; then
  # Installed silently into Wine's Program Files, the program's file type
  # registered; the smoke test runs the installed program; the uninstaller
  # takes it all away again.
  start=$SECONDS
  installed="$WINEPREFIX/drive_c/Program Files/Wakanto"
  DISPLAY= wine "$installer" /S
  [ -f "$installed/wakanto.exe" ] && [ -f "$installed/modules/print.dll" ] ||
    { echo "the installer left no program in $installed" >&2; exit 1; }
  DISPLAY= wine reg query 'HKLM\Software\Classes\.kwgu' /ve | grep -q Wakanto.Plan ||
    { echo "the installer registered no .kwgu file type" >&2; exit 1; }
  python3 scripts/windows/smoke_gui.py "$installed/wakanto.exe" "$build/host/tools/wakanto-plan" "$build/smoke.png"
  # The uninstaller runs on from a copy of itself: its end is waited for.
  DISPLAY= wine "$installed/odinstaluj.exe" /S
  for _ in $(seq 600); do [ -e "$installed" ] || break; sleep 0.1; done
  [ ! -e "$installed" ] || { echo "the uninstaller left $installed" >&2; exit 1; }
  ! DISPLAY= wine reg query 'HKLM\Software\Classes\Wakanto.Plan' >/dev/null 2>&1 ||
    { echo "the uninstaller left the file type" >&2; exit 1; }
  note $start "installed, smoke-tested and uninstalled under Wine (screenshot $build/smoke.png)"
fi
cat "$times"
