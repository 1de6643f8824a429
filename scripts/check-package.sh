#!/usr/bin/env bash
# Checks a built Debian package as a desktop would see it: lintian; then,
# unpacked into a scratch root (dpkg -x), the desktop entry, the AppStream
# metadata, the manual pages in both languages, the plan file type and its
# default program under a scratch XDG data home, both installed programs'
# --version, and the installed program run on a desktop.
#
#   scripts/check-package.sh build/wakanto_VERSION_ARCH.deb
set -euo pipefail
deb=$1
id=org.wakanto.Wakanto
version=$(dpkg-deb -f "$deb" Version)

# Errors and warnings fail; the informational tags are listed in README.md.
lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"

# The installed program on a desktop, from its installed path: a wrong
# password, a plan and a sealed plan opened, what a screen reader meets.
# Before the scratch session below: the accessibility bus is found through
# the system's own data folders.
session=$(dirname "$0")/../tests/ui/desktop_session.py
if command -v dbus-run-session >/dev/null && [ -x /usr/bin/python3 ]; then
  status=0
  XDG_STATE_HOME=$root/state XDG_CONFIG_HOME=$root/config \
    dbus-run-session -- /usr/bin/python3 "$session" "$root/usr/bin/wakanto" "$root/usr/bin/wakanto-plan" || status=$?
  case $status in
    0) echo "check-package: the installed program opens a plan and a sealed plan on a desktop" ;;
    77) echo "check-package: no desktop here; the installed program was not run on one" ;;
    *) echo "check-package: the installed program failed on a desktop" >&2; exit 1 ;;
  esac
fi

# A desktop session that knows only this package.
export XDG_DATA_HOME=$root/home/.local/share XDG_CONFIG_HOME=$root/home/.config
export XDG_DATA_DIRS=$root/system XDG_CONFIG_DIRS=$root/system-config HOME=$root/home
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$root/system"
cp "$share/mime/packages/wakanto.xml" "$XDG_DATA_HOME/mime/packages/"
cp "$share/applications/$id.desktop" "$XDG_DATA_HOME/applications/"
update-mime-database "$XDG_DATA_HOME/mime"
update-desktop-database "$XDG_DATA_HOME/applications"
touch "$root/plan.kwgu"
check() {
  if [ "$2" != "$3" ]; then
    echo "check-package: $1: expected \"$3\", got \"$2\"" >&2
    exit 1
  fi
  echo "check-package: $1: $2"
}
check "type of a .kwgu file" "$(xdg-mime query filetype "$root/plan.kwgu")" application/x-wakanto-plan
check "program for the plan type" "$(xdg-mime query default application/x-wakanto-plan)" "$id.desktop"

# The manual pages in English and in Polish (made by po4a, left out of the
# build when too little of one is translated).
for page in wakanto wakanto-plan; do
  for dir in man1 pl/man1; do
    check "manual page $dir/$page.1.gz" "$([ -f "$share/man/$dir/$page.1.gz" ] && echo yes || echo no)" yes
  done
done

# Sealed plans need libsodium at run time; dpkg-shlibdeps finds it from both programs.
depends=$(dpkg-deb -f "$deb" Depends)
check "libsodium among the dependencies" "$(grep -o 'libsodium[0-9]*' <<<"$depends" | head -n 1)" libsodium23

# Printing and calendar files are modules the program loads from its own
# library folder at their first use; their libraries are dependencies too.
for module in print calendar-file; do
  file=$(find "$root/usr/lib" -path "*/wakanto/modules/$module.so" -type f | head -n 1)
  check "module $module installed" "$([ -n "$file" ] && echo yes || echo no)" yes
  check "module $module links" "$(ldd "$file" | grep -c 'not found' || true)" 0
done
check "libical among the dependencies" "$(grep -o 'libical[0-9]*' <<<"$depends" | head -n 1)" libical3
check "QtPrintSupport among the dependencies" "$(grep -o 'libqt6printsupport[0-9]*' <<<"$depends" | head -n 1)" libqt6printsupport6

# The installed programs, from their installed paths, without a display.
check "wakanto --version" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/wakanto" --version)" "wakanto $version"
check "wakanto-plan --version" "$("$root/usr/bin/wakanto-plan" --version)" "wakanto-plan $version"
echo "check-package: $deb passes"
