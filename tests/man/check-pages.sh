#!/usr/bin/env bash
# The manual pages as the build makes them.
#
#   check-pages.sh render MANDIR "LANGS" "PAGES"
#     Every English page in MANDIR and every translated one in MANDIR/LANG
#     exists, renders without a single groff warning, has a NAME line that
#     mandb reads, and carries the version.
#   check-pages.sh threshold SOURCE_DIR PO4A GZIP CMAKE
#     On a copy of the sources: an English paragraph added after the
#     translation, with the catalogue refreshed by the command README gives,
#     still yields the Polish page (the paragraph in English); a catalogue
#     with nothing translated yields no page, removes the one made before, and
#     does not stop the build.
set -euo pipefail

fail() { echo "check-pages: $*" >&2; exit 1; }

render() {
  local page=$1 out
  [ -f "$page" ] || fail "$page was not made"
  out=$(groff -Kutf8 -man -Tutf8 -ww -z "$page" 2>&1) || fail "$page: groff failed: $out"
  [ -z "$out" ] || fail "$page: groff warns: $out"
  out=$(lexgrog "$page" 2>&1) || fail "$page: no NAME line that mandb reads: $out"
  ! grep -q '@[A-Z_]*@' "$page" || fail "$page: a placeholder was not filled in"
  iconv -f UTF-8 -t UTF-8 "$page" >/dev/null || fail "$page is not UTF-8"
  echo "check-pages: $page renders"
}

case $1 in
render)
  dir=$2
  for page in $4; do
    render "$dir/$page.1"
    for lang in $3; do
      [ -f "$dir/$lang/$page.1" ] ||
        fail "$dir/$lang/$page.1 was not made: too little of it is translated; translate po/man/$lang.po"
      render "$dir/$lang/$page.1"
      cmp -s <(gzip -dc "$dir/$lang/$page.1.gz") "$dir/$lang/$page.1" ||
        fail "$dir/$lang/$page.1.gz is not the page"
    done
  done
  ;;
threshold)
  src=$2 po4a=$3 gzip=$4 cmake=$5
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/po"
  cp -r "$src/man" "$tmp/"
  cp -r "$src/po/man" "$tmp/po/"
  translate() {
    "$cmake" -DPO4A="$po4a" -DGZIP="$gzip" -DSOURCE_DIR="$tmp" -DOUT_DIR="$tmp/out" -DLANGUAGES=pl \
          "-DPAGES=wakanto;wakanto-plan" -DPROJECT_VERSION=9.9.9 -P "$src/cmake/TranslateManualPages.cmake" 2>&1
  }
  page=$tmp/out/pl/wakanto-plan.1

  printf '.PP\nA paragraph written after the translation.\n' >>"$tmp/man/wakanto-plan.1"
  (cd "$tmp" && "$po4a" --no-translations po/man/po4a.cfg >/dev/null)
  grep -q '^msgid "A paragraph written after the translation."' "$tmp/po/man/pl.po" ||
    fail "the refresh did not bring the new paragraph into pl.po"
  translate >/dev/null || fail "the build failed on a catalogue with one new entry"
  grep -q '^A paragraph written after the translation\.$' "$page" || fail "the new paragraph is not in the Polish page"
  grep -q '^\.SH NAZWA$' "$page" || fail "the Polish page is not in Polish"
  render "$page"

  cp "$tmp/po/man/wakanto-man.pot" "$tmp/po/man/pl.po"
  out=$(translate) || fail "the build failed on an untranslated catalogue: $out"
  [ ! -e "$page" ] && [ ! -e "$page.gz" ] || fail "an untranslated page was made or left from before"
  grep -q "not installed" <<<"$out" || fail "the build did not say that the page is left out: $out"
  [ -f "$tmp/out/pl/wakanto.1.gz" ] && fail "wakanto.1 made from an untranslated catalogue"
  echo "check-pages: a new paragraph stays in English; an untranslated page is left out"
  ;;
*)
  fail "unknown check $1"
  ;;
esac
