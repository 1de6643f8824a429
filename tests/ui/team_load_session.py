#!/usr/bin/python3
"""The team's load end to end: a team of five made and ticked through the
tool, vouched for by an office key, the team file made by report, then one
employee's plan opened in the real program on a desktop and each day's figure
read the way a screen reader reads it, over AT-SPI. The same file changed by
one byte is not shown.

    team_load_session.py WAKANTO WAKANTO_PLAN

Exits 77 (skipped) where Xvfb, openbox, xdotool, xprop or pyatspi are missing.
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_kit as kit  # noqa: E402
from desktop_kit import check, find_all, press, status, until  # noqa: E402

kit.skip_without_desktop()
program, tool = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
team = os.path.join(work, "plans")
os.mkdir(team)

# July 2027: Monday the 5th to Friday the 9th. Anna (0041) is the one who
# opens her plan; the limit is three away.
CHOSEN = {
    "0041": ["20270705", "20270706"],
    "0042": ["20270705", "20270706", "20270707"],
    "0043": ["20270705", "20270706"],
    "0044": ["20270706"],
    "0045": ["20270706", "20270708"],
}
# Colleagues away as Anna's calendar must tell them: her own two days are not
# counted among them, and the 6th is over the limit.
EXPECTED = {
    5: "Nieobecni w zespole: 2 z 5; limit 3",
    6: "Nieobecni w zespole: 4 z 5; limit 3",
    7: "Nieobecni w zespole: 1 z 5; limit 3",
    8: "Nieobecni w zespole: 1 z 5; limit 3",
    9: "Nieobecni w zespole: 0 z 5; limit 3",
}


def plan_tool(*args, stdin=None):
    done = subprocess.run([tool, *args], input=stdin, text=True, capture_output=True)
    if done.returncode != 0:
        print(f"FAIL wakanto-plan {' '.join(args)}: {done.stderr.strip()}")
        sys.exit(1)
    return done.stdout


def make_team():
    """Five classic plans ticked through decode and encode, then sealed with
    the office key (each vouched for, each a new password); the passwords."""
    key = os.path.join(work, "office")
    plan_tool("keygen", "--out", key, "--no-passphrase")
    paths = []
    for employee, days in CHOSEN.items():
        path = os.path.join(team, employee + ".kwgu")
        plan_tool("new", path, "--year", "2027", "--employee-id", employee, "--days-due", "26",
                  "--free-weekends", "--no-polish-holidays", "--password-stdin", stdin="start\n")
        document = plan_tool("decode", path, "--password-stdin", stdin="start\n")
        chosen = "".join(f"<DAY>{day}</DAY>" for day in days)
        document = document.replace("<SELECTEDDAYS></SELECTEDDAYS>", f"<SELECTEDDAYS>{chosen}</SELECTEDDAYS>")
        plan_tool("encode", "--force", path, stdin=document)
        paths.append(path)
    listing = os.path.join(work, "passwords.csv")
    plan_tool("seal", *paths, "--key", key, "--out-passwords", listing)
    with open(listing, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.DictReader(f, delimiter=";"))
    passwords = {row["employee-id"].lstrip("'"): row["password"] for row in rows}
    plan_tool("report", *paths, "--key", key, "--max-away", "3", "--out", os.path.join(team, "zespol-2027.kwgt"))
    # The office's public key trusted by this user alone, in a folder of the test's own.
    trusted = os.path.join(work, "config", "wakanto", "trusted-keys")
    os.makedirs(trusted, mode=0o700)
    shutil.copy(key + ".pub", trusted)
    return passwords


def open_plan(password):
    """Anna's plan opened in the program: the run and the program on the bus."""
    proc = kit.run(program, [os.path.join(team, "0041.kwgu")], XDG_CONFIG_HOME=os.path.join(work, "config"))
    editor = kit.enter_password(password)
    return proc, editor, kit.application()


def july(app):
    """What a reader hears of 5 to 9 July: the description of each day's box."""
    said = {}
    for box in find_all(app, kit.pyatspi.ROLE_CHECK_BOX, []):
        for day in EXPECTED:
            if box.name.endswith(f", {day} lipca 2027"):
                said[day] = box.description
    return said


def labels(app):
    return [label.name for label in find_all(app, kit.pyatspi.ROLE_LABEL, [])]


server, manager = kit.start_display()
try:
    passwords = make_team()

    proc, editor, app = open_plan(passwords["0041"])
    check(app is not None, "the program is on the accessibility bus")
    if app and editor:
        said = until(lambda: (lambda s: s if len(s) == len(EXPECTED) else None)(july(app)))
        said = said or july(app)
        for day, figure in EXPECTED.items():
            check(said.get(day, "").endswith(figure), f"{day} July reads \u201c{said.get(day)}\u201d, ending {figure}")
        check(said.get(5, "").startswith("dzień urlopu"), "her own chosen day is read as such")
        legend = [name for name in labels(app) if name.startswith("Obciążenie zespołu z ")]
        check(len(legend) == 1 and "zespół: 5 os." in legend[0] and "limit: 3" in legend[0],
              f"the legend names the file's date, the team and its limit: {legend}")
        check(not any("o jeden" in name for name in legend), "a vouched plan's own days are not guessed")
    if editor:
        press(editor, "Escape")  # nothing changed: closes without a question
    check(status(proc) == 0, "the run ends with status 0")

    # One byte changed: the signature no longer holds, nothing of the team is shown.
    path = os.path.join(team, "zespol-2027.kwgt")
    with open(path, "r+b") as f:
        f.seek(40)
        byte = f.read(1)
        f.seek(40)
        f.write(bytes([byte[0] ^ 1]))
    proc, editor, app = open_plan(passwords["0041"])
    if app and editor:
        said = until(lambda: (lambda s: s if len(s) == len(EXPECTED) else None)(july(app))) or {}
        check(len(said) == len(EXPECTED) and not any("zespole" in text for text in said.values()),
              f"a changed file gives no figure: {said}")
        line = until(lambda: [n for n in labels(app) if n.startswith("Plik obciążenia zespołu")])
        check(bool(line) and "jest uszkodzony" in line[0], f"one quiet line says why: {line}")
    if editor:
        press(editor, "Escape")
    check(status(proc) == 0, "the run ends with status 0")
finally:
    kit.stop_display(server, manager)
    shutil.rmtree(work, ignore_errors=True)

sys.exit(1 if kit.failures else 0)
