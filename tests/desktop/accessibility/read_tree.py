#!/usr/bin/python3
"""Reads the running program through AT-SPI the way a screen reader does.

Run by the accessibility test with the program's private session bus and
display. It waits for the popover (opened by the test from the tray item),
checks it, opens the statistics window with the popover's link, checks the
window on its first tab, switches tabs with the tab list's own action and
checks again. Every element that can be acted on must have a role, a name
and take keyboard focus; the tab list and the period picker must expose
their options and the selected one; the session chart must expose its
summary. Prints what it checked; exits 1 with the faults listed.
"""

import sys
import time

import pyatspi

TIMEOUT = 60
# Roles that say nothing of what an element is.
VAGUE_ROLES = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL}
# Qt offers "SetFocus" on everything focusable: not an action of its own.
NOT_ACTIONS = {"SetFocus", "setFocus"}

faults = []


def until(find, what):
    """Polls the tree (it changes under us) until `find` gives something."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # an object went away between two calls
            found = None
        if found:
            return found
        time.sleep(0.05)
    print(f"timed out waiting for {what}; the program shows:")
    app = the_app()
    if app is not None:
        dump(app)
    sys.exit(1)


def dump(acc, depth=0):
    try:
        state = "showing" if showing(acc) else "hidden"
        print("  " * depth + f"{describe(acc)} {state} {actions(acc)}")
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None and depth < 12:
                dump(child, depth + 1)
    except Exception as e:
        print("  " * depth + f"({e})")


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(acc):
    """The shown part of the tree under `acc`, depth first."""
    if acc is None or not showing(acc):
        return
    yield acc
    for i in range(acc.childCount):
        yield from walk(acc.getChildAtIndex(i))


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions) if action.getName(i) not in NOT_ACTIONS]


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) not in NOT_ACTIONS:
            action.doAction(i)
            return
    faults.append(f"{describe(acc)} has nothing to press")


def describe(acc):
    return f"[{acc.getRoleName()}] {acc.name!r}"


def where_is(acc):
    """Its path of roles from the window, to find a nameless element."""
    path = []
    while acc is not None and acc.getRole() != pyatspi.ROLE_APPLICATION:
        path.append(f"{acc.getRoleName()}#{acc.getIndexInParent()}")
        acc = acc.parent
    return " < ".join(path)


def the_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Vantorel":
            return app
    return None


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if showing(app.getChildAtIndex(i))]


def find(root, predicate):
    for acc in walk(root):
        if predicate(acc):
            return acc
    return None


INTERACTIVE_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                     pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK, pyatspi.ROLE_COMBO_BOX,
                     pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_MENU_ITEM}


def check_actionable(root, where):
    """Everything that can be acted on or focused: a telling role, a name,
    keyboard focus."""
    count = 0
    before = len(faults)
    for acc in walk(root):
        state = acc.getState()
        focusable = state.contains(pyatspi.STATE_FOCUSABLE)
        if not (actions(acc) or focusable or acc.getRole() in INTERACTIVE_ROLES):
            continue
        count += 1
        if acc.getRole() in VAGUE_ROLES:
            faults.append(f"{where}: {describe(acc)} has no telling role ({where_is(acc)})")
        if not (acc.name or "").strip():
            faults.append(f"{where}: {describe(acc)} has no name ({where_is(acc)})")
        # A disabled control takes no input, focus included.
        if not focusable and state.contains(pyatspi.STATE_SENSITIVE):
            faults.append(f"{where}: {describe(acc)} cannot take keyboard focus")
    print(f"{where}: {count} elements to act on")
    if count == 0:
        faults.append(f"{where}: nothing to act on was found")
    if len(faults) > before:
        dump(root)


def options(control, role):
    return [control.getChildAtIndex(i) for i in range(control.childCount)
            if control.getChildAtIndex(i).getRole() == role]


def selected(acc, state):
    return acc.getState().contains(state)


def main():
    app = until(the_app, "the program on the accessibility bus")

    # The popover, opened from the tray item.
    link = until(lambda: next((l for w in windows(app) for l in [find(w, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                                   and (a.name or "").startswith("All statistics"))]
                               if l), None),
                 "the popover and its statistics link")
    popover = next(w for w in windows(app) if find(w, lambda a: a == link))
    check_actionable(popover, "popover")

    # The statistics window, opened from the popover's link.
    press(link)
    stats = until(lambda: next((w for w in windows(app) if w.name == "Statistics"), None), "the statistics window")
    tabs = until(lambda: find(stats, lambda a: a.getRole() == pyatspi.ROLE_PAGE_TAB_LIST), "the tab list")
    if not (tabs.name or "").strip():
        faults.append(f"the tab list has no name")
    pages = options(tabs, pyatspi.ROLE_PAGE_TAB)
    names = [p.name for p in pages]
    chosen = [p.name for p in pages if selected(p, pyatspi.STATE_SELECTED)]
    print(f"tab list {tabs.name!r}: {names}, selected {chosen}")
    if len(pages) < 2 or chosen != ["Session"]:
        faults.append(f"the tab list should expose its tabs with Session selected, has {names} and {chosen}")

    chart = until(lambda: find(stats, lambda a: a.getRole() == pyatspi.ROLE_CHART and a.description),
                  "a chart with its summary")
    print(f"chart {chart.name!r}: {chart.description!r}")
    check_actionable(stats, "statistics window, session tab")

    # Another tab, chosen through the tab's own action.
    history = next((p for p in pages if p.name == "History"), None)
    if history is None:
        faults.append("no History tab")
    else:
        press(history)
        until(lambda: selected(history, pyatspi.STATE_SELECTED), "the History tab to be selected")
        picker = until(lambda: find(stats, lambda a: a.getRole() == pyatspi.ROLE_PAGE_TAB_LIST and a != tabs),
                       "the period picker")
        periods = options(picker, pyatspi.ROLE_PAGE_TAB)
        chosen = [p.name for p in periods if selected(p, pyatspi.STATE_SELECTED)]
        print(f"period picker {picker.name!r}: {[p.name for p in periods]}, selected {chosen}")
        if not (picker.name or "").strip() or len(periods) < 2 or len(chosen) != 1:
            faults.append(f"the period picker should be named and have one selected option, has {chosen}")
        check_actionable(stats, "statistics window, history tab")

    for fault in faults:
        print("FAULT", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
