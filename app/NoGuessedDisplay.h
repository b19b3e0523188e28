#pragma once

/** With DISPLAY unset or empty, JUCE's X11 code opens the display ":0.0" on its own guess: whatever
    X server has that number on the machine (another user's, or a test's that comes and goes), and
    when that server goes away Xlib ends this process with exit code 1. An unset or empty DISPLAY
    therefore means no display here: the engine runs without a window system, as it does when no X
    server is reachable at all. Call before anything opens a window. Does nothing off Linux. */
void refuseGuessedDisplay();
