#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the settings window the way a screen reader does, through the AT-SPI bus of a
private session on a virtual display, in German and in English: names and roles of every
control, none without a name, and a change of the wallpaper by keyboard alone.

Usage: screen_reader_test.py PROGRAM LANGUAGE (de or en)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM, LANGUAGE = sys.argv[1], sys.argv[2]
LOCALE = {"de": "de_DE.UTF-8", "en": "en_US.UTF-8"}[LANGUAGE]

# The window's controls as a screen reader announces them: (role, name).
EXPECTED = {
    "de": [
        ("frame", "Einstellungen Motivkarussell"),
        ("panel", "Strecken"), ("radio button", "Seitenverhältnis bewahren"),
        ("panel", "Optionen"), ("radio button", "Alle xx Minuten wechseln"),
        ("check box", "Quet Mode"),
        ("spin button", "Hintergrundwechsel (min)"),
        ("text", "Bilder sind in diesem Verzeichnis:"),
        ("push button", "Verzeichnis auswählen"),
        ("text", "Filtertext (mehrere Einträge mit \";\" trennen)."),
        ("push button", "Beenden"), ("push button", "Test"),
        ("push button", "Hintergrundfarbe #000000"),
    ],
    "en": [
        ("frame", "Settings — Motivkarussell"),
        ("panel", "Stretch"), ("radio button", "Keep aspect ratio"),
        ("panel", "Options"), ("radio button", "Change every xx minutes"),
        ("check box", "Quiet mode"),
        ("spin button", "Change every (min)"),
        ("text", "Pictures are in this folder:"),
        ("push button", "Choose folder"),
        ("text", "Filter (separate several entries with \";\")."),
        ("push button", "Quit"), ("push button", "Test"),
        ("push button", "Background colour #000000"),
    ],
}[LANGUAGE]

# The filter field, which Alt+F reaches through its label's access key in both languages.
FILTER = {"de": "Filtertext (mehrere Einträge mit \";\" trennen).",
          "en": "Filter (separate several entries with \";\")."}[LANGUAGE]

# The menu that Shift+F10 opens, item by item as Down reaches them, after two changes: every
# item is offered then.
MENU_ITEMS = {
    "de": ["Menü zeigen", "Info über das letzte Bild",
           "Dateiname des letzten Bildes in die Zwischenablage", "Test / Bild wechseln",
           "Zurück zum vorigen Bild", "Wechsel anhalten", "Bild im Ordner zeigen",
           "Bild in den Papierkorb", "Rscan Bildervzeichnis", "Hintergrundfarbe setzen",
           "Verknüpfung Ins Autostartmenü", "Hilfe", "Info", "Beenden"],
    "en": ["Show settings", "Info about the last picture", "Copy the last picture's file name",
           "Test / change picture", "Back to the previous picture", "Pause changes",
           "Show picture in folder", "Move picture to the trash", "Rescan picture folder",
           "Set background colour", "Add to autostart", "Help", "Info", "Quit"],
}[LANGUAGE]

CONTROL_ROLES = {"push button", "check box", "radio button", "text", "spin button",
                 "menu item", "toggle button", "combo box"}


def start(command, env, **kwargs):
    return subprocess.Popen(command, env=env, **kwargs)


def wait_for(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def main():
    failures = []
    root = tempfile.mkdtemp(prefix="mk-a11y-")
    env = dict(os.environ)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(os.path.join(root, name), mode=0o700)
        env[name] = os.path.join(root, name)
    env["HOME"] = root
    # A copy of its own: the program keeps its settings beside its file when it may.
    program = os.path.join(root, "bin", "motivkarussell")
    os.makedirs(os.path.dirname(program))
    shutil.copy2(PROGRAM, program)
    pictures = os.path.join(root, "Pictures")
    os.makedirs(pictures)
    for colour in ("red", "blue"):
        subprocess.run(["convert", "-size", "64x48", "xc:" + colour,
                        os.path.join(pictures, colour + ".png")], check=True)
    env.pop("LC_ALL", None)
    env.update(LANG=LOCALE, LC_MESSAGES=LOCALE, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               MOTIVKARUSSELL_DESKTOP="x11", GTK_MODULES="")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("XDG_CURRENT_DESKTOP", None)
    processes = []
    try:
        xvfb = start(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                      "1024x768x24"], env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        processes.append(xvfb)
        env["DISPLAY"] = ":" + xvfb.stdout.readline().decode().strip()
        bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        processes.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        launcher = start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env,
                         stderr=subprocess.DEVNULL)
        processes.append(launcher)
        # pyatspi finds the buses through the environment of this process.
        os.environ.update(DISPLAY=env["DISPLAY"],
                          DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])
        # The program looks for the accessibility bus once, at its start.
        if not wait_for(lambda: subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env,
                capture_output=True).returncode == 0, 30):
            print("FAIL: the accessibility bus did not start")
            return 1
        import pyatspi
        # The registry up and its list of applications read before the program joins it.
        if wait_for(lambda: pyatspi.Registry.getDesktop(0).childCount >= 0, 30) is None:
            print("FAIL: the accessibility registry did not answer")
            return 1
        processes.append(start([program, "-show"], env, stderr=subprocess.DEVNULL))

        def window():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is None:
                    continue
                for top in app:
                    if top is not None and top.getRoleName() == "frame" and \
                            "Motivkarussell" in (top.name or ""):
                        return top
            return None

        frame = wait_for(window)
        if frame is None:
            print("FAIL: the window did not appear on the accessibility bus")
            return 1
        wait_for(lambda: sum(1 for _ in walk(frame)) > 30, 10)
        nodes = [(n.getRoleName(), n.name or "", n) for n in walk(frame)]
        seen = {(role, name) for role, name, _ in nodes}
        for expected in EXPECTED:
            if expected not in seen:
                failures.append("missing %r" % (expected,))
        unnamed = [role for role, name, n in nodes if role in CONTROL_ROLES and not name.strip()
                   and n.getState().contains(pyatspi.STATE_SHOWING)]
        if unnamed:
            failures.append("controls without a name: %s" % unnamed)
        for role, name, node in nodes:
            description = node.description or ""
            if "<" in description:
                failures.append("description with markup: %s %r" % (name, description))

        # The keyboard alone: focus "Test" by Tab and press Space; the root window changes.
        before = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True).stdout
        subprocess.run(["xdotool", "search", "--name", frame.name, "windowactivate", "--sync"],
                       env=env, capture_output=True)
        test_button = next(n for role, name, n in nodes
                           if role == "push button" and name == "Test")
        for _ in range(40):
            if test_button.getState().contains(pyatspi.STATE_FOCUSED):
                break
            subprocess.run(["xdotool", "key", "Tab"], env=env)
            time.sleep(0.15)
        else:
            failures.append("Tab never reached the Test button")
        # Twice: with a picture before the current one, every item of the menu is offered.
        for _ in range(2):
            subprocess.run(["xdotool", "key", "space"], env=env)
            changed = wait_for(lambda: subprocess.run(["xwd", "-root", "-silent"], env=env,
                                                      capture_output=True).stdout != before, 15)
            if not changed:
                failures.append("the wallpaper did not change on the keyboard's Test")
            before = subprocess.run(["xwd", "-root", "-silent"], env=env,
                                    capture_output=True).stdout

        # Shift+F10 opens the window's menu: a screen reader learns of a popup menu from
        # the focus moving to its items (popups are not among the application's windows).
        from gi.repository import GLib
        focused = []

        def on_focus(event):
            if event.detail1 and event.source.getRoleName() == "menu item":
                focused.append(event.source.name or "")

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        context = GLib.MainContext.default()

        def pump(seconds):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                context.iteration(False)
                time.sleep(0.02)

        subprocess.run(["xdotool", "key", "shift+F10"], env=env)
        pump(1)
        for _ in MENU_ITEMS:
            subprocess.run(["xdotool", "key", "Down"], env=env)
            pump(0.4)
        pump(0.6)
        print("menu items focused:", focused)
        if not focused:
            failures.append("Shift+F10 opened no menu")
        elif [name.strip() for name in focused] != MENU_ITEMS:
            failures.append("menu items %s, expected %s" % (focused, MENU_ITEMS))
        subprocess.run(["xdotool", "key", "Escape"], env=env)
        filter_field = next(n for role, name, n in nodes if role == "text" and name == FILTER)
        subprocess.run(["xdotool", "key", "alt+f"], env=env)
        if not wait_for(lambda: filter_field.getState().contains(pyatspi.STATE_FOCUSED), 10):
            failures.append("Alt+F did not reach the filter field")
        # The real window as the user sees it, to look at.
        shots = os.environ.get("MK_SCREENSHOT_DIR")
        if shots:
            os.makedirs(shots, exist_ok=True)
            window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                        "^%s$" % frame.name], env=env, capture_output=True,
                                       text=True).stdout.split()
            if window_id:
                subprocess.run("xwd -silent -id %s | convert xwd:- %s" % (
                    window_id[0], os.path.join(shots, "program-%s.png" % LANGUAGE)),
                    shell=True, env=env)
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    for role, name, _ in nodes:
        print("%-13s %s" % (role, name))
    print("checked %d accessible objects in %s" % (len(nodes), LANGUAGE))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
