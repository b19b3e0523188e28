#include "app/views/EditViewState.h"
#include "app/views/ViewIDs.h"

namespace
{
    // Far beyond any screen, yet small enough that widths computed from two of them never
    // overflow an int: a clip hours outside a narrow range still gets sane bounds.
    constexpr double maxLaneX = 1.0e8;
}

EditViewState::EditViewState (daw::Edit& e, daw::SelectionManager& sm)
    : edit (e),
      selectionManager (sm),
      state (e.state.getOrCreateChildWithName (ViewIDs::EDITVIEWSTATE, nullptr))
{
    auto* um = &edit.getUndoManager();

    showGlobalTrack.referTo (state, ViewIDs::showGlobalTrack, um, false);
    showMarkerTrack.referTo (state, ViewIDs::showMarkerTrack, um, false);
    showChordTrack.referTo (state, ViewIDs::showChordTrack, um, false);
    showArranger.referTo (state, ViewIDs::showArranger, um, false);
    drawWaveforms.referTo (state, ViewIDs::drawWaveforms, um, true);
    showHeaders.referTo (state, ViewIDs::showHeaders, um, true);
    showFooters.referTo (state, ViewIDs::showFooters, um, false);
    showMidiDevices.referTo (state, ViewIDs::showMidiDevices, um, false);
    showWaveDevices.referTo (state, ViewIDs::showWaveDevices, um, true);

    viewX1.referTo (state, ViewIDs::viewX1, um, 0.0);
    viewX2.referTo (state, ViewIDs::viewX2, um, 30.0);
    viewY.referTo (state, ViewIDs::viewY, um, 0.0);
}

double EditViewState::getVisibleSpan() const
{
    const auto span = viewX2.get() - viewX1.get();
    return std::isfinite (span) ? span : 0.0;
}

int EditViewState::secondsToX (double seconds, int width) const
{
    // An empty range (a loaded edit may hold viewX2 == viewX1) puts every time at the left edge
    // instead of dividing by zero.
    const auto span = getVisibleSpan();

    if (span == 0.0)
        return 0;

    const auto x = (seconds - viewX1.get()) * width / span;

    if (! std::isfinite (x))
        return 0;

    return juce::roundToInt (juce::jlimit (-maxLaneX, maxLaneX, x));
}

double EditViewState::xToSeconds (int x, int width) const
{
    if (width == 0)
        return viewX1.get();

    return x / (double) width * getVisibleSpan() + viewX1.get();
}
