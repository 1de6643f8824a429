"""What the desktop tests share: a display of their own with a window
manager, xdotool to find windows and type into them, and a reader on the
accessibility bus. Each wait is for a condition, with a deadline generous
enough for a machine busy with other builds: a pass never waits for it."""

import os
import shutil
import subprocess
import sys
import time

SKIP = 77
DEADLINE = 60
failures = []
# Imported only once a reader is needed (application()): a client of the
# accessibility bus that does not serve its own calls would hold up the program's.
pyatspi = None


def skip_without_desktop():
    """Exits 77 (skipped) where Xvfb, openbox, xdotool, xprop or pyatspi are missing."""
    for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is missing")
            sys.exit(SKIP)
    if subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        print("skipped: pyatspi is missing")
        sys.exit(SKIP)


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


def stop_display(server, manager):
    for p in (manager, server):
        p.terminate()
        p.wait()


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


def enter_password(password, comment=False):
    """Types the password into the program's dialog (and passes the plan's
    comment, where it has one): the editing window it opens, or ""."""
    prompt = window("Hasło")
    check(bool(prompt), "the password dialog is shown")
    if prompt:
        type_into(prompt, password)
        press(prompt, "Return")
    if comment:
        shown = window("Wakanto")
        check(bool(shown), "the plan's comment is shown")
        if shown:
            press(shown, "Return")
    editor = window("Edycja grafiku urlopowego")
    check(bool(editor), "the editing window opens")
    return editor


def run(program, args, **env):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env)
    return subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def application():
    """The program on the accessibility bus, or None."""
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
