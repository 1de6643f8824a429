#!/usr/bin/env bash
# Installs what the Windows cross-build needs: mingw-w64 (posix threads), Wine
# to run the results, zlib for mingw, and a deb-src entry so that apt-get
# source can fetch Debian's sources of the other libraries. Safe to run again.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
          dpkg-dev zip cmake make pkg-config perl autoconf automake libtool googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

list=/etc/apt/sources.list.d/wakanto-sources.sources
updated=no
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  $sudo tee "$list" >/dev/null <<LIST
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME:-bookworm}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  $sudo apt-get update -qq
  updated=yes
fi
if [ ${#missing[@]} -gt 0 ]; then
  [ $updated = yes ] || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
