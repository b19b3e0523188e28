#pragma once

#include "daw/daw.h"

#include <juce_data_structures/juce_data_structures.h>

/** The settings of one edit view, kept as properties of the "EDITVIEWSTATE" child of the edit's
    state tree (written through the edit's undo manager; defaults are never written), and the
    conversion between edit seconds and clip-lane pixels that every view component uses. */
class EditViewState
{
public:
    EditViewState (daw::Edit&, daw::SelectionManager&);

    /** The lane x of an edit time, for a lane of the given width. */
    int secondsToX (double seconds, int width) const;

    /** The edit time at a lane x, for a lane of the given width. */
    double xToSeconds (int x, int width) const;

    daw::Edit& edit;
    daw::SelectionManager& selectionManager;

    juce::CachedValue<bool> showGlobalTrack, showMarkerTrack, showChordTrack, showArranger,
                            drawWaveforms, showHeaders, showFooters, showMidiDevices, showWaveDevices;

    juce::CachedValue<double> viewX1, viewX2, viewY;

    juce::ValueTree state;

private:
    /** viewX2 - viewX1, or 0 when the range is empty or not a number. */
    double getVisibleSpan() const;

    JUCE_DECLARE_NON_COPYABLE (EditViewState)
};
