#!/usr/bin/env bash
# Pictures of the windows for people (never needed by the tests): runs the
# real program under Xvfb on a copy of the sample plan, types the password
# with xdotool and saves PNGs of the password dialog, the opening window with
# the comment, the editing window, the limit message, and the question that
# Escape asks with the unsaved ticks named.
#
#   scripts/screenshot.sh [BUILD] [OUTDIR]
#
# BUILD defaults to build (it must hold ui/wakanto and examples/sample.kwgu),
# OUTDIR to BUILD/screenshots. SAMPLE and SAMPLE_PASSWORD may name another plan;
# SCREEN (default 1366x768x24) and SCALE (a Qt scale factor, default 1, such
# as 1.5 or 2) the screen it is seen on.
# TEAM may name a team's load file (zespol-YEAR.kwgt) to put beside the copy,
# and CONFIG a folder for XDG_CONFIG_HOME, whose wakanto/trusted-keys the
# program then trusts.
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
program=$build/ui/wakanto
sample=${SAMPLE:-$build/examples/sample.kwgu}
password=${SAMPLE_PASSWORD:-$(head -n 1 "$build/examples/sample-password.txt" 2>/dev/null || echo urlop)}

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot: $program is not built" >&2; exit 1; }
[ -f "$sample" ] || { echo "screenshot: $sample is not built" >&2; exit 1; }

mkdir -p "$out"
work=$(mktemp -d)
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The X server picks a free display itself and writes its number to a pipe;
# when it cannot start, its own error is shown and the script stops.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1366x768x24}" -nolisten tcp \
  3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb=$!
number=$(timeout 20 head -n 1 "$work/displayfd" || true)
if [ -z "$number" ]; then
  echo "screenshot: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=:$number
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${SCALE:-1}
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 0 0  # no button drawn as hovered

# Waits for a visible window with exactly this title and prints its id.
window() {
  timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}
# Saves a window (and what lies over it) once it has settled.
shot() {
  sleep 0.6
  import -window root -crop "$(xdotool getwindowgeometry --shell "$1" | awk -F= '
    /^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{printf "%dx%d+%d+%d", w, h, x, y}')" \
    +repage "$out/$2.png"
  echo "screenshot: $out/$2.png"
}
# Clicks at a point of a window's client area, given in Qt's
# device-independent pixels.
click() {
  xdotool mousemove --window "$1" $(awk -v x="$2" -v y="$3" -v s="${SCALE:-1}" \
    'BEGIN { printf "%d %d", x * s + 0.5, y * s + 0.5 }') click 1
  sleep 0.05
}

cp "$sample" "$work/plan.kwgu"
[ -n "${TEAM:-}" ] && cp "$TEAM" "$work/$(basename "$TEAM")"
[ -n "${CONFIG:-}" ] && export XDG_CONFIG_HOME=$CONFIG
"$program" "$work/plan.kwgu" &
app=$!

prompt=$(window "Hasło")
xdotool windowfocus --sync "$prompt"
xdotool type --delay 40 "$password"
xdotool mousemove 0 0
shot "$prompt" 1-password
xdotool key Return

main=$(window "Wakanto")
shot "$main" 2-opening-window
xdotool windowfocus --sync "$main"
xdotool key alt+o

editor=$(window "Edycja grafiku urlopowego")
shot "$editor" 3-editing-window

# Tick the weekdays of October and November until the limit is passed,
# clicking the day numbers (each month panel is 295 x 173 apart, its cells
# 41 x 21, the first week row under the day names).
for month in 10 11; do
  col=$(((month - 1) % 4)); row=$(((month - 1) / 4))
  for week in 1 2 3 4; do
    for day in 0 1 2 3 4; do
      click "$editor" $((3 + col * 295 + day * 41 + 12)) $((79 + 26 + row * 173 + week * 21 + 10))
    done
  done
done
xdotool mousemove 0 0
shot "$editor" 4-editing-window-ticked
xdotool windowfocus --sync "$editor"
xdotool key alt+z
info=$(window "Informacja")
shot "$info" 5-limit-message
xdotool windowfocus --sync "$info"
xdotool key Return
xdotool windowfocus --sync "$editor"
xdotool key Escape
question=$(window "Zdecyduj")
shot "$question" 6-closing-question
xdotool windowfocus --sync "$question"
xdotool key alt+o  # Odrzuć zmiany
wait "$app" || true
app=
echo "screenshot: pictures in $out"
