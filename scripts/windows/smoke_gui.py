#!/usr/bin/python3
"""Smoke test of the program's Windows build, run under Wine on a display of
its own (Xvfb and openbox, keys typed with xdotool; the windows platform
plugin, never offscreen, which hangs under Wine). Opens a copy of the
known-answer plan, types its password, passes the comment, ticks the first
day box with the keyboard and saves, which ends the run; then the Linux tool reads the
plan back: the one day more and the counter one up, all else as it was.
Leaves a screenshot of the editing window with the day ticked.

    smoke_gui.py WAKANTO.EXE WAKANTO_PLAN SCREENSHOT.png

WAKANTO.EXE runs under Wine (WINEPREFIX as set); a program without .exe
runs as it is, so that the test can be tried on the Linux build.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
source = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(source, "tests", "ui"))
import desktop_kit as kit  # noqa: E402
from desktop_kit import check, press, window  # noqa: E402

PASSWORD = "hasło<1"
TICKED = "2027-01-02"  # the first day box of the year, where the focus starts

program, tool, screenshot = sys.argv[1:4]
for needed in ("Xvfb", "openbox", "xdotool", "xprop", "import"):
    if not shutil.which(needed):
        print(f"skipped: {needed} is missing")
        sys.exit(kit.SKIP)
work = tempfile.mkdtemp()
plan = os.path.join(work, "plan-2027.kwgu")
shutil.copy(os.path.join(source, "tests", "data", "vectors", "plan-2027.kwgu"), plan)
with open(plan, "rb") as f:
    original = f.read()


def shown(path):
    return json.loads(subprocess.run([tool, "show", "--json", path], capture_output=True, text=True,
                                     check=True).stdout)


before = shown(plan)
server, manager = kit.start_display()  # sets DISPLAY
if program.endswith(".exe"):
    # Wine shows the build machine's root as drive Z:.
    command = ["wine", program, "Z:" + plan.replace("/", "\\")]
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
else:
    command = [program, plan]
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
try:
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    editor = kit.enter_password(PASSWORD, comment=True)
    if editor:
        press(editor, "space")
        ticked = window("Edycja grafiku urlopowego\\*")
        check(bool(ticked), "a day ticked with the keyboard marks the plan changed")
        subprocess.run(["import", "-window", "root", screenshot], check=False)
        press(editor, "ctrl+s")  # saves the plan and ends the editing
    try:
        end = proc.wait(timeout=kit.DEADLINE)
    except subprocess.TimeoutExpired:
        proc.kill()
        end = proc.wait()
        check(False, "the program ends once closed")
    print(proc.stderr.read(), end="")
    check(end == 0, f"a run that saved the plan ends with status 0 (got {end})")
finally:
    kit.stop_display(server, manager)

with open(plan, "rb") as f:
    check(f.read() != original, "the plan's bytes changed")
after = shown(plan)
check(after["chosenDays"] == sorted(before["chosenDays"] + [TICKED]), f"{TICKED} is chosen: {after['chosenDays']}")
check(after["counter"] == before["counter"] + 1, "the counter went one up")
same = [k for k in before if k not in ("chosenDays", "counter", "daysChosen", "daysLeft", "labourCode")]
check(all(after[k] == before[k] for k in same), "everything else reads as before")
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if kit.failures else 0)
