#pragma once

#include "app/views/EditViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A clip on a track's lane: its colour, a frame, its name and, while selected, a red frame.
    A press selects the clip. */
class ClipComponent : public juce::Component
{
public:
    ClipComponent (EditViewState&, daw::Clip::Ptr);
    ~ClipComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    daw::Clip& getClip() const noexcept     { return *clip; }

protected:
    EditViewState& viewState;
    daw::Clip::Ptr clip;

    JUCE_DECLARE_NON_COPYABLE (ClipComponent)
};
