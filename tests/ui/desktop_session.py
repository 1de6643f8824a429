#!/usr/bin/python3
"""The real program on a desktop: Xvfb with a window manager, a session bus
and the accessibility bus (run under dbus-run-session). Checks what only a
desktop shows: the exit statuses of whole runs, the window class and icon,
and what a screen reader meets over AT-SPI.

    desktop_session.py WAKANTO WAKANTO_PLAN

Exits 77 (skipped) where Xvfb, openbox, xdotool, xprop or pyatspi are missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_kit as kit  # noqa: E402
from desktop_kit import check, find_all, press, status, type_into, until, window  # noqa: E402

PASSWORD = "Tajne"

kit.skip_without_desktop()
program, tool = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()


def new_plan(name, *extra):
    path = os.path.join(work, name)
    subprocess.run([tool, "new", path, "--year", "2027", "--employee-id", "0042", "--name", "Anna",
                    "--surname", "Kowalska", "--days-due", "26", "--free-weekends", "--no-polish-holidays",
                    "--password-stdin", *extra],
                   input=PASSWORD + "\n", text=True, check=True, capture_output=True)
    with open(path, "rb") as f:
        return path, f.read()


def run(args):
    return kit.run(program, args)


server, manager = kit.start_display()
try:
    # An unknown option, started from the desktop: a message window, status 2.
    proc = run(["--bogus"])
    message = window("Wakanto")
    check(bool(message), "an unknown option shows a message window")
    if message:
        press(message, "Return")
    check(status(proc) == 2, "an unknown option ends with status 2")

    # A wrong password: the message, status 1, the plan untouched.
    path, original = new_plan("wrong.kwgu")
    proc = run([path])
    prompt = window("Hasło")
    check(bool(prompt), "the password dialog is shown")
    type_into(prompt, "tajne")
    press(prompt, "Return")
    error = window("Błąd")
    check(bool(error), "a wrong password is told")
    if error:
        press(error, "Return")
    check(status(proc) == 1, "a wrong password ends with status 1")
    check(open(path, "rb").read() == original, "a wrong password leaves the plan as it was")

    # The password dialog read by a screen reader, the window class and icon.
    path, original = new_plan("plan.kwgu")
    proc = run([path])
    prompt = window("Hasło")
    wm_class = subprocess.run(["xprop", "-id", prompt, "WM_CLASS"], capture_output=True, text=True).stdout
    check('"Wakanto"' in wm_class and '"Wakanto "' not in wm_class, "the window class has no trailing blank: " + wm_class.strip())
    icon = subprocess.run(["xprop", "-id", prompt, "_NET_WM_ICON"], capture_output=True, text=True).stdout
    check("not found" not in icon and "_NET_WM_ICON" in icon, "the window carries its icon")
    app = kit.application()
    check(app is not None, "the program is on the accessibility bus")
    field_names = ["Podaj hasło dostępu do planu."]
    fields = until(lambda: [f.name for f in find_all(app, kit.pyatspi.ROLE_PASSWORD_TEXT, [])] == field_names) if app else False
    check(fields, "the password field is named by its prompt")
    type_into(prompt, PASSWORD)
    press(prompt, "Return")

    editor = window("Edycja grafiku urlopowego")
    check(bool(editor), "the editing window opens")
    if app and editor:
        gone = until(lambda: "Hasło" not in [w.name for w in app])
        check(gone, "the closed password dialog has left the tree: %s" % [w.name for w in app])

        def january():
            boxes = [b.name for b in find_all(app, kit.pyatspi.ROLE_CHECK_BOX, []) if b.name.endswith("stycznia 2027")]
            return [int(name.split(", ")[1].split(" ")[0]) for name in boxes]
        until(lambda: len(january()) > 20)
        days = january()
        check(len(days) > 20 and days == sorted(days), "the day boxes are met in date order: %s" % days[:8])
    if editor:
        press(editor, "Escape")  # nothing changed: closes without a question
    check(status(proc) == 0, "a run that writes the plan back ends with status 0")

    # A sealed plan: the envelope's library is there and opens it.
    path, original = new_plan("sealed.kwgu", "--seal")
    proc = run([path])
    editor = kit.enter_password(PASSWORD)
    if editor:
        press(editor, "Escape")
    check(status(proc) == 0, "a sealed plan's run ends with status 0")
finally:
    kit.stop_display(server, manager)
    shutil.rmtree(work, ignore_errors=True)

sys.exit(1 if kit.failures else 0)
