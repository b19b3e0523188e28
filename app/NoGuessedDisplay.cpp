#include "app/NoGuessedDisplay.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

void refuseGuessedDisplay()
{
   #if JUCE_LINUX
    const char* display = std::getenv ("DISPLAY");

    // A name without a colon names no display, so Xlib refuses it without connecting anywhere.
    if (display == nullptr || *display == '\0')
        ::setenv ("DISPLAY", "none", 1);
   #endif
}
