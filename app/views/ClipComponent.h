#pragma once

#include "app/views/EditViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A clip on a track's lane: its colour, a frame, and its name in a strip along the top inside
    the frame, in black or white, whichever reads better on the clip's colour; while selected the
    frame is red. What the clip holds (a waveform, notes) is drawn in the content area below the
    name, so it never covers it. A press selects the clip. */
class ClipComponent : public juce::Component
{
public:
    ClipComponent (EditViewState&, daw::Clip::Ptr);
    ~ClipComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    daw::Clip& getClip() const noexcept     { return *clip; }

    /** Inside the thicker (selected) frame: the name strip at the top and the content below it. */
    static constexpr int frameWidth = 2;
    static constexpr int nameHeight = 15;
    juce::Rectangle<int> getNameArea() const;
    juce::Rectangle<int> getContentArea() const;

    /** The colour the clip's fill shows over the lane, and the colour its name is written in. */
    static juce::Colour fillOverLane (juce::Colour clipColour);
    static juce::Colour nameColourOn (juce::Colour fill);

protected:
    EditViewState& viewState;
    daw::Clip::Ptr clip;

    JUCE_DECLARE_NON_COPYABLE (ClipComponent)
};
