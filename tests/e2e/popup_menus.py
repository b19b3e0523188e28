"""The engine's popup menus on a private X server, as a person meets them: each menu level is a
window of its own named "menu", its entries one under the other at JUCE's default height."""

import time

from window_capture import run_on, visible_windows, window_geometry

MENU_NAME = "^menu$"
# JUCE's default look and feel: entries 22 px high (its 17 px menu font times 1.3) inside a 2 px
# border.
ENTRY_HEIGHT = 22
BORDER = 2


class MenuLevel:
    """One open menu level: its window and where its entries are on the screen."""

    def __init__(self, display, window_id):
        self.display = display
        self.id = window_id
        self.x, self.y, self.width, self.height = window_geometry(display, window_id)

    @property
    def num_entries(self):
        """How many entries the window shows: all of them, when it has room (no scroll arrows)."""
        return (self.height - 2 * BORDER) // ENTRY_HEIGHT

    def entry_centre(self, index):
        """The screen point in the middle of an entry, away from a sub-menu's arrow."""
        return self.x + self.width // 3, self.y + BORDER + index * ENTRY_HEIGHT + ENTRY_HEIGHT // 2

    def entry_rows(self, index):
        """The screen rows an entry covers."""
        top = self.y + BORDER + index * ENTRY_HEIGHT
        return top, top + ENTRY_HEIGHT


class PopupMenus:
    """The menu windows open on the display, and the pointer moving over them."""

    def __init__(self, display):
        self.display = display

    def open_ids(self):
        return visible_windows(self.display, MENU_NAME)

    def wait_for_new_level(self, known_ids, timeout=5.0):
        """The menu window that opens, not one of known_ids. JUCE opens a sub-menu a moment
        after the pointer rests on its entry."""
        deadline = time.monotonic() + timeout
        while True:
            new = [i for i in self.open_ids() if i not in known_ids]
            if new:
                time.sleep(0.1)   # placed and drawn
                return MenuLevel(self.display, new[0])
            if time.monotonic() > deadline:
                raise AssertionError("no menu opened")
            time.sleep(0.05)

    def wait_until_closed(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.open_ids():
            if time.monotonic() > deadline:
                raise AssertionError("the menus stayed open")
            time.sleep(0.05)

    def point_at(self, x, y):
        """Moves the pointer there (screen coordinates) in two steps, as a hand would, so that the
        menu sees it arrive."""
        run_on(self.display, "xdotool", "mousemove", str(x - 3), str(y))
        time.sleep(0.03)
        run_on(self.display, "xdotool", "mousemove", str(x), str(y))
        time.sleep(0.1)

    def open_sub_menu(self, level, index):
        """Rests the pointer on a sub-menu's entry and returns the level that opens."""
        known = set(self.open_ids())
        self.point_at(*level.entry_centre(index))
        return self.wait_for_new_level(known)

    def choose(self, level, index):
        self.point_at(*level.entry_centre(index))
        run_on(self.display, "xdotool", "click", "1")
        self.wait_until_closed()

    def close_all(self):
        run_on(self.display, "xdotool", "key", "Escape")
