"""The engine's window on a private X server, seen and handled as a person would: found with
xdotool, photographed with xwd, resized, and clicked or dragged with the pointer."""

import os
import subprocess
import time

import numpy

from xwd_image import read_xwd, write_png

WINDOW_NAME = "^Tembrel$"


class WindowNotFound(AssertionError):
    pass


class EngineWindow:
    """The engine's main window on `display`. Coordinates are the window's own (its content starts
    at 0, 0: without a window manager there is no frame)."""

    def __init__(self, display, timeout=5.0):
        self.display = display
        self.id = self._find(timeout)

    def _run(self, *args, timeout=10):
        return run_on(self.display, *args, timeout=timeout)

    def _find(self, timeout):
        """The window becomes visible asynchronously after "bringToFront" has been answered."""
        deadline = time.monotonic() + timeout
        while True:
            found = visible_windows(self.display, WINDOW_NAME)
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise WindowNotFound("no visible window named Tembrel on " + self.display)
            time.sleep(0.05)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        return window_geometry(self.display, self.id)

    def screenshot(self):
        """The window's pixels, (height, width, 3) RGB."""
        return read_xwd(self._run("xwd", "-silent", "-id", self.id))

    def screenshot_when(self, condition, timeout=5.0, interval=0.1):
        """The first screenshot for which condition(image) holds; the last one taken when none
        does within the time (the caller's assertions then say what is missing)."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.screenshot()
            if condition(image) or time.monotonic() > deadline:
                return image
            time.sleep(interval)

    def resize(self, width, height, timeout=5.0):
        """Moves the window to the screen's top left corner and gives it the size; xwd only sees
        the part of a window that is on the screen."""
        self._run("xdotool", "windowmove", self.id, "0", "0")
        self._run("xdotool", "windowsize", self.id, str(width), str(height))
        deadline = time.monotonic() + timeout
        while self.geometry() != (0, 0, width, height):
            if time.monotonic() > deadline:
                raise AssertionError("the window did not take the size %dx%d" % (width, height))
            time.sleep(0.05)

    def move_pointer(self, x, y):
        self._run("xdotool", "mousemove", "--window", self.id, str(x), str(y))

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        time.sleep(0.03)
        self._run("xdotool", "click", str(button))

    def drag(self, start, end, steps=8, pause=0.03):
        """Presses the left button at start, moves to end in steps and releases it there."""
        self.move_pointer(*start)
        time.sleep(pause)
        self._run("xdotool", "mousedown", "1")
        for i in range(1, steps + 1):
            time.sleep(pause)
            self.move_pointer(round(start[0] + (end[0] - start[0]) * i / steps),
                              round(start[1] + (end[1] - start[1]) * i / steps))
        time.sleep(pause)
        self._run("xdotool", "mouseup", "1")


def run_on(display, *args, timeout=10):
    """Runs an X client on the display and returns what it printed."""
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(list(args), env=env, capture_output=True, check=True, timeout=timeout).stdout


def visible_windows(display, name_pattern):
    """The ids of the visible windows whose name matches the pattern, in xdotool's order."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                           env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                           timeout=10)
    return found.stdout.split()


def window_geometry(display, window_id):
    """(x, y, width, height) of a window on the screen."""
    values = {}
    for line in run_on(display, "xdotool", "getwindowgeometry", "--shell", window_id).decode().splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def screen_size(display):
    """(width, height) of the display's screen."""
    width, height = run_on(display, "xdotool", "getdisplaygeometry").split()
    return int(width), int(height)


def screen_screenshot(display):
    """The whole screen's pixels, (height, width, 3) RGB: the main window with the popup windows
    over it, as a person sees them."""
    return read_xwd(run_on(display, "xwd", "-silent", "-root"))


def save_for_viewing(image, name):
    """Writes the image as a PNG into $TEMBREL_SCREENSHOTS when that is set, so that a person can
    look at what a test saw."""
    folder = os.environ.get("TEMBREL_SCREENSHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, name + ".png"), image)


# Pixel tests ------------------------------------------------------------------------------------

def over(colour, alpha, background):
    """colour drawn at alpha over an opaque background, as 8-bit RGB."""
    return tuple(round(c * alpha + b * (1.0 - alpha)) for c, b in zip(colour, background))


def matches(pixels, colour, tolerance=3):
    """A boolean mask of the pixels within tolerance of colour on every channel."""
    difference = numpy.abs(pixels.astype(int) - numpy.array(colour, dtype=int))
    return numpy.all(difference <= tolerance, axis=-1)


def runs(mask):
    """The runs of True in a 1-D mask as (first, last) index pairs."""
    padded = numpy.concatenate(([False], numpy.asarray(mask, dtype=bool), [False]))
    edges = numpy.flatnonzero(padded[1:] != padded[:-1])
    return [(int(a), int(b) - 1) for a, b in zip(edges[::2], edges[1::2])]


def columns_of(image, y, colour, tolerance=3):
    """The x of every pixel of row y that has the colour."""
    return [int(x) for x in numpy.flatnonzero(matches(image[y], colour, tolerance))]
