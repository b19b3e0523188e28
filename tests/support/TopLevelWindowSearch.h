#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first window on show of this kind with this title (its name), or null. */
template <typename Window>
Window* findShownWindow (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<Window*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (window->getName() == title && window->isVisible())
                return window;

    return nullptr;
}
