#pragma once

#include "app/views/EditViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The yellow line over the clip lanes of an edit view: follows the transport 30 times a second
    and moves it when dragged. Presses more than 3 px beside the line go through to the rows. */
class PlayheadComponent : public juce::Component,
                          private juce::Timer
{
public:
    PlayheadComponent (daw::Edit&, EditViewState&);
    ~PlayheadComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    /** The line's x in this component, as last followed. */
    int getLineX() const noexcept           { return lineX; }

private:
    daw::Edit& edit;
    EditViewState& viewState;
    int lineX = 0;
    bool cursorPending = true;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (PlayheadComponent)
};
