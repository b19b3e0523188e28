"""Where the edit views sit in the engine's main window as a person sees it: the colours they are
drawn in, the main component's layout around them, and each view's rows and time scale read
back from a screenshot."""

from window_capture import matches, runs

# The dark scheme of JUCE's default look and feel.
WINDOW_BACKGROUND = (0x32, 0x3e, 0x44)
GREY = (128, 128, 128)
YELLOW = (255, 255, 0)
RED = (255, 0, 0)
BLACK = (0, 0, 0)

# The main component: a 30 px button row and a 20 px label above the viewport; the listener view
# (208 px) and its label (20 px) at the bottom.
BUTTON_ROW_HEIGHT = 30
VIEWPORT_TOP = 50
LISTENER_VIEW_HEIGHT = 208
# The edit views: 150 px header and footer columns, 50 px rows every 52 px, and a lane showing
# edit time 0 to 30 s; edit time is protocol time plus the 4 s lead-in.
HEADER_WIDTH = FOOTER_WIDTH = 150
ROW_HEIGHT, ROW_PITCH = 50, 52
# A clip's name is written in rows 2 to 16 of its row, inside its frame (2 px when selected);
# what it holds is drawn below.
NAME_TOP, NAME_BOTTOM = 2, 17
# A stereo waveform's second channel is drawn in rows 32 to 47, around its zero line at 40.
LOWER_CHANNEL_CENTRE = 40
# The viewport's vertical scroll bar, at the right of the song view while its rows overflow.
SCROLL_BAR_WIDTH = 8
VIEW_SECONDS = 30.0
LEAD_IN = 4.0
# Rows of the song view: the master track, the click, two synthesiser tracks, the audio tracks a0
# to a3, the backing tracks b0 to b2, then MIDI tracks 0 to 25.
SONG_ROW = {"master": 0, "click": 1, "a0": 4, "a1": 5, "b0": 8, 0: 11, 1: 12}
LISTENER_ROW = {"master": 0, "click": 1, "audio": 2, "midi": 3}


class EditView:
    """One edit view's place in the window: its top, its width (measured: the viewport's vertical
    scroll bar may take some) and the time scale of its clip lanes."""

    def __init__(self, top, width):
        self.top = top
        self.width = width
        self.lane_left = HEADER_WIDTH
        self.lane_width = width - HEADER_WIDTH - FOOTER_WIDTH

    def row_top(self, row):
        return self.top + row * ROW_PITCH

    def x_of(self, protocol_seconds):
        """The window x of a protocol time, as the views' secondsToX puts it."""
        return self.lane_left + round((protocol_seconds + LEAD_IN) * self.lane_width / VIEW_SECONDS)

    def seconds_at(self, x):
        """The protocol time of a window x, as the views' xToSeconds reads it."""
        return (x - self.lane_left) / self.lane_width * VIEW_SECONDS - LEAD_IN

    def seconds_per_pixel(self):
        return VIEW_SECONDS / self.lane_width


def measure_view_width(image, row_top):
    """An empty row is grey in its header, its lane (where the playhead may cross it) and its
    footer, with 2 px gaps between them; the lane's grey run ends at the footer's gap. The view's
    width follows (the song view leaves room for the viewport's scroll bar at its right)."""
    line = image[row_top + ROW_HEIGHT - 2]
    lane = [run for run in runs(matches(line, GREY) | matches(line, YELLOW, tolerance=10))
            if run[0] == HEADER_WIDTH]
    assert lane, "no clip lane at y %d" % row_top
    return lane[0][1] + 1 + FOOTER_WIDTH


def song_view(image):
    return EditView(VIEWPORT_TOP, measure_view_width(image, VIEWPORT_TOP))


def listener_view(image):
    top = image.shape[0] - LISTENER_VIEW_HEIGHT
    return EditView(top, measure_view_width(image, top))
