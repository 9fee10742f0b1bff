#!/usr/bin/python3
"""Times the keys of the window's result list with a listening screen reader.

A screen reader (Orca) registers for the focus, state, selection, text,
property and children events of every application, and for every key typed;
on each event it asks the object for its name, role, states and index in its
parent, and the list for its number of rows and its selection. This client
does the same, so the window sends every event and answers every question as
it would to Orca.

It fills the window in through the accessibility interface and the keyboard
(the length and depth fields; the grammar by "Загрузить язык" with GRAMMAR
typed into the file dialog), presses "Левосторонний вывод", waits for the
count, Tabs to the list, and presses End, Home, Page Down, Page Up, Down, Up
and Ctrl+A ROUNDS times each, then the same keys each right after "Выделить
все" (Ctrl+A). Each press is timed from the key to its first event (the
window's answer: it sends its events once it has handled the key), to the
focus event of the row it moves to (what a screen reader speaks) and to its
last event handled. The slowest press of each key is shown; the exit status
is 1 when a key's first event misses the goal of 0.1 s or its focus event
names no row.

    list_keys_atspi.py [--length N] [--rounds R] [--no-keystrokes] GRAMMAR

Run it through list_keys_atspi.sh, which starts the virtual screen, the
session bus with the accessibility bus and the window. Needs python3-pyatspi
(Debian's python3, not another interpreter), libXtst and xdotool.
"""
import argparse
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

GOAL = 0.1
INFINITE = float("inf")
CAPTION = "Лабораторная работа №1"

# The events Orca listens to.
EVENTS = [
    "focus:",
    "mouse:button",
    "window:activate",
    "window:create",
    "window:deactivate",
    "window:destroy",
    "object:active-descendant-changed",
    "object:attributes-changed",
    "object:children-changed:add",
    "object:children-changed:remove",
    "object:property-change:accessible-description",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:selection-changed",
    "object:state-changed:active",
    "object:state-changed:busy",
    "object:state-changed:checked",
    "object:state-changed:expanded",
    "object:state-changed:focused",
    "object:state-changed:indeterminate",
    "object:state-changed:pressed",
    "object:state-changed:selected",
    "object:state-changed:sensitive",
    "object:state-changed:showing",
    "object:text-attributes-changed",
    "object:text-caret-moved",
    "object:text-changed:delete",
    "object:text-changed:insert",
    "object:text-selection-changed",
    "object:value-changed",
]

# X key symbols of the timed keys, each with the keys pressed before each
# press, so that every press changes the current row or the selection (a key
# that changes neither sends no event).
TAB, DOWN, SELECT_ALL, HOME, END = 0xFF09, 0xFF54, 0x61, 0xFF50, 0xFF57
KEYS = [
    ("End", END, (HOME,)),
    ("Home", HOME, (END,)),
    ("Page Down", 0xFF56, (HOME,)),
    ("Page Up", 0xFF55, (END,)),
    ("Down", DOWN, (HOME,)),
    ("Up", 0xFF52, (END,)),
]
# Ctrl+A after one row alone is selected.
SELECT_ALL_KEY = ("Ctrl+A", SELECT_ALL, (HOME, DOWN))


def pump(seconds):
    """Runs the main loop (events, keystroke listeners) for `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.0005)


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        pump(0.05)
    sys.exit(f"list_keys_atspi: {what} did not come within {seconds:.0f} s")


def find(root, role, name=None):
    """The first descendant of `root` with the role (and the name)."""
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRole() == role and (name is None or child.name == name):
            return child
        if child.getRole() not in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE):
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "chaingen":
            return app
    return None


def main_window(app):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == CAPTION:
            return window
    return None


class Listener:
    """Orca's questions on each event; remembers the rows announced."""

    def __init__(self):
        self.events = 0
        self.last_handled = 0.0
        self.first_event = None  # when the first event since `clear` came
        self.focused = []  # (time the event came, role, name, index in parent)

    def clear(self):
        self.first_event = None
        self.focused.clear()

    def on_event(self, event):
        came = time.monotonic()
        if self.first_event is None:
            self.first_event = came
        source = event.source
        try:
            # What Orca asks about the object of any event: its name, role,
            # states and place, its parent's size and selection.
            name = source.name
            role = source.getRole()
            states = source.getState().getStates()
            index = source.getIndexInParent()
            for container in (source, source.parent):
                if container is None or container.getRole() != pyatspi.ROLE_LIST:
                    continue
                container.childCount
                interfaces = container.get_interfaces()
                if "Selection" in interfaces:
                    selection = container.querySelection()
                    for i in range(min(selection.nSelectedChildren, 10)):
                        selection.getSelectedChild(i)
                elif "Table" in interfaces:  # Qt 6.4 gives lists no Selection
                    table = container.queryTable()
                    table.nRows
                    table.nSelectedRows
                    if container is not source:
                        table.getRowAtIndex(index)
            focus_event = event.type.startswith("focus") or (
                event.type.startswith("object:state-changed:focused") and event.detail1 == 1)
            if focus_event and role in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LIST):
                self.focused.append((came, role, name, index))
        except Exception:  # an object gone meanwhile, as Orca meets it too
            pass
        self.events += 1
        self.last_handled = time.monotonic()

    def on_key(self, event):
        return False  # never consumed


class Keyboard:
    """Keys pressed through the X server's test extension, as a keyboard would."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("list_keys_atspi: cannot open the display")

    def _key(self, keysym, down):
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)

    def press(self, keysym, control=False):
        """Presses the key; gives the time it went down."""
        if control:
            # xdotool sets the modifier as the keymap wants it; its start
            # (a few milliseconds) counts in the time.
            pressed = time.monotonic()
            subprocess.run(["xdotool", "key", "ctrl+" + chr(keysym)], check=True)
            return pressed
        pressed = time.monotonic()
        self._key(keysym, True)
        self._key(keysym, False)
        self.x11.XFlush(self.display)
        return pressed


KEYBOARD = None


def press(keysym, control=False):
    """Presses the key (with Control); gives the time it went down."""
    global KEYBOARD
    if KEYBOARD is None:
        KEYBOARD = Keyboard()
    return KEYBOARD.press(keysym, control)


def settle(listener, quiet):
    """Handles events until none comes for `quiet` seconds."""
    while True:
        before = listener.events
        pump(quiet)
        if listener.events == before:
            return


def time_key(listener, keysym, control=False, quiet=0.3, limit=10.0):
    """Presses the key; gives (seconds to its first event, to the focus
    event, to its last event handled, what the focus event named), None
    where no such event came. A focus event on the list itself, not on a
    row, names (None, "the list itself")."""
    settle(listener, 0.05)
    listener.clear()
    started = press(keysym, control)
    end = started + limit
    while time.monotonic() < end and not listener.focused:
        pump(0.001)
        if control and listener.first_event is not None:
            break  # Ctrl+A moves no row
    if listener.first_event is None:
        return None, None, None, None
    settle(listener, quiet)
    first = listener.first_event - started
    last = listener.last_handled - started
    if not listener.focused:
        return first, None, last, None
    came, role, name, index = listener.focused[0]
    row = (index, name) if role == pyatspi.ROLE_LIST_ITEM else (None, "the list itself")
    return first, came - started, last, row


def set_text(window, label, text):
    field = find(window, pyatspi.ROLE_TEXT, label)
    if field is None:
        sys.exit(f"list_keys_atspi: no field «{label}»")
    editable = field.queryEditableText()
    editable.setTextContents(text)


def press_button(window, label):
    button = find(window, pyatspi.ROLE_PUSH_BUTTON, label)
    if button is None:
        sys.exit(f"list_keys_atspi: no button «{label}»")
    button.queryAction().doAction(0)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def focus_window():
    """The keyboard's focus to the main window (there is no window manager)."""
    xdotool("search", "--sync", "--onlyvisible", "--name", f"^{CAPTION}$", "windowfocus", "--sync")


def load_grammar(app, path):
    """"Загрузить язык" with the file's name typed into the file dialog."""
    window = main_window(app)
    press_button(window, "Загрузить язык")
    wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Open$"],
                                    capture_output=True).returncode == 0, 10, "the file dialog")
    pump(0.5)
    xdotool("type", "--delay", "10", path)
    for _ in range(20):
        xdotool("key", "Return")
        pump(0.3)
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Open$"],
                          capture_output=True).returncode != 0:
            return
    sys.exit("list_keys_atspi: the file dialog did not close")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("grammar", help="grammar file for the window to load")
    parser.add_argument("--length", type=int, default=22, help="length and depth (22)")
    parser.add_argument("--rounds", type=int, default=5, help="presses of each key (5)")
    parser.add_argument("--no-keystrokes", action="store_true",
                        help="do not listen to the keys as Orca does")
    arguments = parser.parse_args()

    listener = Listener()
    pyatspi.Registry.registerEventListener(listener.on_event, *EVENTS)
    if not arguments.no_keystrokes:
        pyatspi.Registry.registerKeystrokeListener(
            listener.on_key, mask=pyatspi.allModifiers(),
            kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True,
            preemptive=True)

    app = wait_for(application, 30, "the window on the accessibility bus")
    window = wait_for(lambda: main_window(app), 30, "the main window")
    focus_window()
    load_grammar(app, os.path.abspath(arguments.grammar))
    window = main_window(app)
    limit = str(arguments.length)
    set_text(window, "Длина цепочек", limit)
    set_text(window, "Глубина рекурсии", limit)
    count = find(window, pyatspi.ROLE_LABEL, "0") or find(window, pyatspi.ROLE_LABEL)
    started = time.monotonic()
    press_button(window, "Левосторонний вывод")
    labels = lambda: [window.getChildAtIndex(i) for i in range(window.childCount)
                      if window.getChildAtIndex(i).getRole() == pyatspi.ROLE_LABEL]
    expected = str((2 << arguments.length) - 2)
    wait_for(lambda: any(label.name == expected for label in labels()), 120,
             f"the count {expected}")
    print(f"S -> aS | bS | a | b, length and depth {arguments.length}: {expected} chains "
          f"listed in {time.monotonic() - started:.2f} s")

    # Tab to the list, as a keyboard user would.
    focus_window()
    for _ in range(40):
        *_, row = time_key(listener, TAB, quiet=0.05, limit=2)
        if row is not None:
            break
    else:
        sys.exit("list_keys_atspi: Tab never reached the result list")
    time_key(listener, DOWN)

    keystrokes = "off" if arguments.no_keystrokes else "on"
    print(f"result list keys with a listening client (keystrokes {keystrokes}), slowest of "
          f"{arguments.rounds} presses: from the press to the key's first event (the window's "
          f"answer), to the focus event of the row it moves to, and to its last event handled")
    met = True
    for after_all in (False, True):
        if after_all:
            print("\nafter \"Выделить все\" (Ctrl+A) before each press")
        print(f"{'key':<12} {'first s':>9} {'focus s':>9} {'last s':>9} {'goal s':>7}  announced")
        keys = KEYS if after_all else KEYS + [SELECT_ALL_KEY]
        for name, keysym, before in keys:
            select_all = keysym == SELECT_ALL
            slowest = [0.0, 0.0, 0.0]
            rows = []
            for _ in range(arguments.rounds):
                for key in before:
                    time_key(listener, key)
                if after_all:
                    time_key(listener, SELECT_ALL, control=True)
                *times, row = time_key(listener, keysym, control=select_all)
                if select_all:
                    times[1] = 0.0  # it moves no row
                    row = (0, "")
                times = [INFINITE if t is None else t for t in times]
                slowest = [max(a, b) for a, b in zip(slowest, times)]
                rows.append(row)
            # The worst of the presses: no focus event, one on the list, a row.
            if select_all:
                announced = ""
            elif None in rows:
                announced = "no focus event"
            elif any(index is None for index, _ in rows):
                announced = "the list itself"
            else:
                announced = f"row {rows[-1][0]} «{rows[-1][1]}»"
            focus = "" if select_all else f"{slowest[1]:>9.4f}"
            print(f"{name:<12} {slowest[0]:>9.4f} {focus:>9} {slowest[2]:>9.4f} {GOAL:>7.1f}  "
                  f"{announced}")
            met = met and slowest[0] < GOAL and (select_all or announced.startswith("row"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
