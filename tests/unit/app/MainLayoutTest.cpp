/*
 * Checks the rectangles MainLayout::compute gives for fixed window sizes: a row of seven buttons,
 * then the song label, viewport, listener label and listener view stacked below it.
 */
#include "app/MainLayout.h"

#include <gtest/gtest.h>

namespace
{
    TEST (MainLayout, ButtonSlicesShareTheRowWithTheRestOnTheRight)
    {
        auto layout = MainLayout::compute ({ 0, 0, 100, 400 });
        // 100 pixels are shared over seven slices. 100/7 is about 14.3, so the first five get 14
        // and the last two 15, which sums back to 100. Each button is inset 2 pixels on every side
        // of its 30-pixel-high slice.
        const int widths[] = { 14, 14, 14, 14, 14, 15, 15 };
        int x = 0;

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ (layout.buttonSlices[i], juce::Rectangle<int> (x, 0, widths[i], 30)) << i;
            EXPECT_EQ (layout.buttons[i], juce::Rectangle<int> (x + 2, 2, widths[i] - 4, 26)) << i;
            x += widths[i];
        }
    }

    TEST (MainLayout, LabelsViewportAndListenerViewStackUp)
    {
        auto layout = MainLayout::compute ({ 0, 0, 800, 400 });
        EXPECT_EQ (layout.songLabel, juce::Rectangle<int> (0, 30, 800, 20));
        // In a 400-pixel window: the button row takes 0 to 30 and the song label 30 to 50. The
        // listener view takes the bottom 208 pixels from 192, with its label in the 20 above. The
        // viewport gets the 122 pixels left between 50 and 172.
        EXPECT_EQ (layout.listenerView, juce::Rectangle<int> (0, 192, 800, 208));
        EXPECT_EQ (layout.listenerLabel, juce::Rectangle<int> (0, 172, 800, 20));
        EXPECT_EQ (layout.viewport, juce::Rectangle<int> (0, 50, 800, 122));
    }

    TEST (MainLayout, ALowWindowGivesTheButtonRowEverything)
    {
        auto layout = MainLayout::compute ({ 0, 0, 800, 25 });
        EXPECT_EQ (layout.buttonSlices[0].getHeight(), 25);
        // With only 25 pixels the button row takes them all. A slice is 800/7 rounded down to 114
        // wide, and the 2-pixel inset on each side leaves a button of 110 by 21.
        EXPECT_EQ (layout.buttons[0], juce::Rectangle<int> (2, 2, 110, 21));
        EXPECT_TRUE (layout.songLabel.isEmpty());
        EXPECT_TRUE (layout.listenerView.isEmpty());
        EXPECT_TRUE (layout.listenerLabel.isEmpty());
        EXPECT_TRUE (layout.viewport.isEmpty());
    }

    TEST (MainLayout, ButtonsNeverShrinkBelowNothing)
    {
        auto layout = MainLayout::compute ({ 0, 0, 10, 3 });

        for (auto& b : layout.buttons)
        {
            EXPECT_GE (b.getWidth(), 0);
            EXPECT_GE (b.getHeight(), 0);
        }
    }
}
