/*
 * Keeps the playhead line in step with the transport by polling its position on a timer and
 * mapping it to an x through the view state. Dragging sets the transport position from the mouse x
 * and marks the transport as user-dragged from press to release.
 */
#include "app/views/PlayheadComponent.h"

namespace
{
    constexpr int grabDistance = 4;
}

PlayheadComponent::PlayheadComponent (daw::Edit& e, EditViewState& vs)
    : edit (e), viewState (vs)
{
    startTimerHz (30);
}

PlayheadComponent::~PlayheadComponent()
{
    stopTimer();
}

void PlayheadComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::yellow);
    g.drawRect (lineX, 0, 2, getHeight());
}

bool PlayheadComponent::hitTest (int x, int)
{
    return std::abs (x - lineX) < grabDistance;
}

void PlayheadComponent::mouseDown (const juce::MouseEvent&)
{
    edit.getTransport().setUserDragging (true);
}

void PlayheadComponent::mouseDrag (const juce::MouseEvent& e)
{
    edit.getTransport().setCurrentPosition (viewState.xToSeconds (e.x, getWidth()));
    // Called at once so the line follows the drag now rather than at the next tick.
    timerCallback();
}

void PlayheadComponent::mouseUp (const juce::MouseEvent&)
{
    edit.getTransport().setUserDragging (false);
}

void PlayheadComponent::timerCallback()
{
    if (cursorPending)
    {
        // Set on the first tick only, then left alone.
        cursorPending = false;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }

    const auto newX = viewState.secondsToX (edit.getTransport().getCurrentPosition().inSeconds(), getWidth());

    // Example: a line moving from x 100 to 110 repaints x 99 up to 112, covering both 2-pixel-wide
    // lines.
    if (newX != lineX)
    {
        // Only the strip between the old and the new line changes.
        repaint (juce::jmin (lineX, newX) - 1, 0, std::abs (newX - lineX) + 3, getHeight());
        lineX = newX;
    }
}
