#include "app/MainLayout.h"

MainLayout MainLayout::compute (juce::Rectangle<int> bounds)
{
    MainLayout layout;

    auto row = bounds.removeFromTop (buttonRowHeight);

    // The first button gets a seventh of the whole row, each next one an equal share of what is
    // left, and the last one the rest, so the rounding lands on the right-hand buttons.
    const auto firstWidth = row.getWidth() / numButtons;

    for (int i = 0; i < numButtons; ++i)
    {
        const auto width = i == 0 ? firstWidth
                         : i == numButtons - 1 ? row.getWidth()
                         : row.getWidth() / (numButtons - i);

        layout.buttonSlices[(size_t) i] = row.removeFromLeft (width);
        layout.buttons[(size_t) i] = layout.buttonSlices[(size_t) i].reduced (2);
    }

    layout.songLabel = bounds.removeFromTop (labelHeight);
    layout.listenerView = bounds.removeFromBottom (listenerViewHeight);
    layout.listenerLabel = bounds.removeFromBottom (labelHeight);
    layout.viewport = bounds;
    return layout;
}
