"""Drives the real zarnik as a screen reader does, over AT-SPI: checks the
roles and states it tells, activates the banner, the link and the buttons
through their accessible actions, and records the events it sends.

Usage: screen_reader.py ZARNIK MAP LINK_LOG
(run inside a D-Bus session with the accessibility bus started)"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

AFTER_BROWSE = "This BSP file will now be upgraded to BSP version 47 to be compatible with RTCW Engine!"
UPGRADED = "BSP File has been succesfully upgraded to version 47!"

zarnik, map_path, link_log = sys.argv[1:4]
events = []


def fail(message):
    print(f"screen reader: {message}", file=sys.stderr)
    sys.exit(1)


def pump(seconds):
    """Lets AT-SPI's events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(find, what, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        pump(0.1)
    fail(f"{what} did not appear")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "Zarnik":
            return app
    return None


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.getRole() == role and (name is None or node.name == name))


def window(app, name):
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.name == name and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def act(node, what):
    actions = node.queryAction()
    if actions.nActions < 1:
        fail(f"{what} offers no action")
    actions.doAction(0)


def record(event):
    events.append((event.type, event.source.getRole(), event.source.name))


pyatspi.Registry.registerEventListener(record, "object:property-change:accessible-name")
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
program = subprocess.Popen([zarnik, map_path], env=environment)

app = wait_for(application, "zarnik on the accessibility bus")
main = wait_for(lambda: window(app, "Zarnik - Vantrel"), "the main window")
if main.getRole() != pyatspi.ROLE_FRAME:
    fail(f"the main window's role is {main.getRoleName()}, not frame")

field = find(main, pyatspi.ROLE_TEXT, "Map file")
if field is None:
    fail("no text field named 'Map file'")
states = field.getState()
if states.contains(pyatspi.STATE_EDITABLE) or not states.contains(pyatspi.STATE_READ_ONLY):
    fail("the path field does not report itself read-only and not editable")
if field.queryText().getText(0, -1) != map_path:
    fail(f"the path field reads '{field.queryText().getText(0, -1)}'")

status = find(main, pyatspi.ROLE_STATUS_BAR)
if status is None or status.name != AFTER_BROWSE:
    fail(f"no status bar saying the after-Browse text: {status.name if status else None}")

act(find(main, pyatspi.ROLE_PUSH_BUTTON, "Upgrade"), "Upgrade")
wait_for(lambda: True if (("object:property-change:accessible-name", pyatspi.ROLE_STATUS_BAR, UPGRADED)
                          in events) else None, "the status bar's announcement of the upgrade")
with open(map_path, "rb") as upgraded:
    if upgraded.read(5) != b"IBSP/":
        fail("the map was not upgraded")

act(find(main, pyatspi.ROLE_IMAGE, "About Zarnik"), "the banner")
about = wait_for(lambda: window(app, "Zarnik - About"), "the About box opened by the banner's action")
if about.getRole() != pyatspi.ROLE_DIALOG:
    fail(f"the About box's role is {about.getRoleName()}, not dialog")
act(find(about, pyatspi.ROLE_LINK, "The maker's web page"), "the link")
wait_for(lambda: True if os.path.exists(link_log) and os.path.getsize(link_log) > 0 else None,
         "the web page opened by the link's action")
act(find(about, pyatspi.ROLE_PUSH_BUTTON, "OK"), "OK")
wait_for(lambda: True if window(app, "Zarnik - About") is None else None, "the About box's closing")

act(find(main, pyatspi.ROLE_PUSH_BUTTON, "Exit"), "Exit")
try:
    status_code = program.wait(10)
except subprocess.TimeoutExpired:
    program.kill()
    fail("Exit did not end the program")
if status_code != 0:
    fail(f"zarnik ended with status {status_code}")
with open(link_log) as log:
    print(f"screen reader: roles and states right, Upgrade announced, banner, link and buttons used through"
          f" their actions; the link opened {log.read().strip()}")
