#!/usr/bin/env bash
# Installs the Debian packages Wakanto needs to build, test, benchmark and take
# screenshots. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  # compiles cached across builds (used where installed; see CMakeLists.txt)
  ccache
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  fonts-liberation2
  xvfb xdotool imagemagick
  # plans in shared folders: ACLs, extended attributes, a remote folder
  acl attr sshfs openssh-server
  # packaging and the desktop integration checks
  dpkg-dev file lintian desktop-file-utils appstream shared-mime-info xdg-utils
  # Polish texts: the tool's catalogue, the manual pages, Qt's own translations
  gettext po4a qt6-translations-l10n locales
  # accessibility bus under Xvfb, a small window manager for screenshots
  at-spi2-core python3-pyatspi dbus-x11 openbox
  # reports: iCalendar, and reading PDF pages back in tests
  libical-dev python3-icalendar poppler-utils
  # sealed plans
  libsodium-dev
  # spreadsheets: reading .xlsx staff lists, writing .xlsx reports, reading them back in tests
  libzip-dev libxml2-dev libxlsxwriter-dev python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
