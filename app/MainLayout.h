#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the main component's children go, cut from its local bounds: a 30 px button row split
    into seven slices (each button 2 px inside its slice), the song label below it, the listener
    view at the bottom with its label above it, and the viewport with the song view in between.
    Cuts take at most what is left, so a small window squeezes the lower areas to nothing. */
struct MainLayout
{
    static constexpr int numButtons = 7;
    static constexpr int buttonRowHeight = 30;
    static constexpr int labelHeight = 20;
    static constexpr int listenerViewHeight = 208;

    std::array<juce::Rectangle<int>, numButtons> buttonSlices;
    std::array<juce::Rectangle<int>, numButtons> buttons;
    juce::Rectangle<int> songLabel;
    juce::Rectangle<int> listenerView;
    juce::Rectangle<int> listenerLabel;
    juce::Rectangle<int> viewport;

    static MainLayout compute (juce::Rectangle<int> bounds);
};
