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
import time

SKIP = 77
PASSWORD = "Tajne"

for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
    if not shutil.which(tool):
        print(f"skipped: {tool} is missing")
        sys.exit(SKIP)
# Imported only where a reader is needed: a client of the accessibility bus
# that does not serve its own calls would hold up the program's.
if subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("skipped: pyatspi is missing")
    sys.exit(SKIP)
pyatspi = None

program, tool = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
failures = []
# Every wait is for a condition, with a deadline generous enough for a machine
# busy with other builds: a pass never waits for it, only a failure does.
DEADLINE = 60


def until(condition, timeout=DEADLINE):
    """The first true value of condition() before the deadline, else the last one."""
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value or time.time() >= deadline:
            return value
        time.sleep(0.1)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def start_display():
    # A display of its own, away from :0 and from the other test runs.
    for number in range(200 + os.getpid() % 500, 800):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                                  stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = f":{number}"
        if until(lambda: server.poll() is not None or
                 subprocess.run(["xdotool", "getmouselocation"], capture_output=True).returncode == 0) \
                and server.poll() is None:
            manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The window manager is up once it names itself on the root window.
            until(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                        capture_output=True, text=True).stdout)
            return server, manager
        server.kill()
        server.wait()
    print("skipped: no display could be started")
    sys.exit(SKIP)


def xdotool(*args, timeout=DEADLINE):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout).stdout.strip()


def window(title):
    """The id of the visible window with exactly this title, or ""."""
    found = until(lambda: xdotool("search", "--onlyvisible", "--name", f"^{title}$"))
    return found.split()[0] if found else ""


def focus(win):
    """Keys typed next go to win: each call returns once the window is active and has the focus."""
    xdotool("windowactivate", "--sync", win)
    xdotool("windowfocus", "--sync", win)


def press(win, *keys):
    focus(win)
    for key in keys:
        xdotool("key", key)


def type_into(win, text):
    focus(win)
    xdotool("type", "--delay", "40", text)


def status(proc):
    """The run's exit status; a run that does not end is ended and fails."""
    try:
        return proc.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def new_plan(name, *extra):
    path = os.path.join(work, name)
    subprocess.run([tool, "new", path, "--year", "2027", "--employee-id", "0042", "--name", "Anna",
                    "--surname", "Kowalska", "--days-due", "26", "--free-weekends", "--no-polish-holidays",
                    "--password-stdin", *extra],
                   input=PASSWORD + "\n", text=True, check=True, capture_output=True)
    with open(path, "rb") as f:
        return path, f.read()


def run(args):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    return subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def application():
    global pyatspi
    import pyatspi as reader
    pyatspi = reader

    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Wakanto":
                return app
        return None
    return until(find)


def find_all(node, role, found):
    for child in node:
        if child is None:
            continue
        if child.getRole() == role:
            found.append(child)
        find_all(child, role, found)
    return found


server, manager = start_display()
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
    app = application()
    check(app is not None, "the program is on the accessibility bus")
    field_names = ["Podaj hasło dostępu do planu."]
    fields = until(lambda: [f.name for f in find_all(app, pyatspi.ROLE_PASSWORD_TEXT, [])] == field_names) if app else False
    check(fields, "the password field is named by its prompt")
    type_into(prompt, PASSWORD)
    press(prompt, "Return")

    editor = window("Edycja grafiku urlopowego")
    check(bool(editor), "the editing window opens")
    if app and editor:
        gone = until(lambda: "Hasło" not in [w.name for w in app])
        check(gone, "the closed password dialog has left the tree: %s" % [w.name for w in app])

        def january():
            boxes = [b.name for b in find_all(app, pyatspi.ROLE_CHECK_BOX, []) if b.name.endswith("stycznia 2027")]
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
    prompt = window("Hasło")
    check(bool(prompt), "a sealed plan asks for its password")
    if prompt:
        type_into(prompt, PASSWORD)
        press(prompt, "Return")
    editor = window("Edycja grafiku urlopowego")
    check(bool(editor), "a sealed plan opens in the editing window")
    if editor:
        press(editor, "Escape")
    check(status(proc) == 0, "a sealed plan's run ends with status 0")
finally:
    for p in (manager, server):
        p.terminate()
        p.wait()
    shutil.rmtree(work, ignore_errors=True)

sys.exit(1 if failures else 0)
