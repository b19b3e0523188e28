#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The red 2 px frame of a selected row part. The frame reaches the given number of pixels past
    the left and right edges, where it is clipped, so that header, lane and footer marks join into
    one frame around the whole row. */
inline void drawSelectionMark (juce::Graphics& g, juce::Rectangle<int> bounds, int extendLeft, int extendRight)
{
    g.setColour (juce::Colours::red);
    g.drawRect (bounds.withLeft (bounds.getX() - extendLeft).withRight (bounds.getRight() + extendRight), 2);
}
