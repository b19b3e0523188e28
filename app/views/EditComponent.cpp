/*
 * Keeps a column of track rows in step with the edit's state tree. Track changes and view-setting
 * changes raise flags, which handleAsyncUpdate consumes, rebuilding before laying out. A rebuild
 * deletes every row, header and footer and creates the three again for each track that showsTrack
 * allows. resized stacks them every rowPitch pixels starting at viewY, spans the playhead over the
 * lanes, and reports a changed content height. Selection changes only repaint.
 */
#include "app/views/EditComponent.h"
#include "app/views/TrackComponent.h"
#include "app/views/TrackFooterComponent.h"
#include "app/views/TrackHeaderComponent.h"
#include "app/views/ViewIDs.h"

EditComponent::EditComponent (daw::Edit& e, daw::SelectionManager& sm)
    : edit (e),
      viewState (e, sm),
      playhead (e, viewState)
{
    // Listening on the edit's root tree also delivers changes in its subtrees, including the
    // view-state child's properties.
    edit.state.addListener (this);
    viewState.selectionManager.addChangeListener (this);
    addAndMakeVisible (playhead);

    // The rows are built on the next turn of the message loop, after the owner has set the view's
    // settings.
    raiseFlag (tracksDirty);
}

EditComponent::~EditComponent()
{
    viewState.selectionManager.removeChangeListener (this);
    edit.state.removeListener (this);

    footers.clear (true);
    headers.clear (true);
    rows.clear (true);
}

//==============================================================================
void EditComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Property changes elsewhere in the edit, such as clip properties, are ignored here.
    if (! tree.hasType (ViewIDs::EDITVIEWSTATE))
        return;

    if (property == ViewIDs::viewX1 || property == ViewIDs::viewX2 || property == ViewIDs::viewY
         || property == ViewIDs::showHeaders || property == ViewIDs::showFooters)
        raiseFlag (layoutDirty);
    else if (property == ViewIDs::drawWaveforms)
        repaint();
}

void EditComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (daw::TrackList::isTrack (child))
        raiseFlag (tracksDirty);
}

void EditComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (daw::TrackList::isTrack (child))
        raiseFlag (tracksDirty);
}

void EditComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    // The children now at both indices are checked; if either is a track, the track order may have
    // changed.
    if (daw::TrackList::isTrack (parent.getChild (oldIndex)) || daw::TrackList::isTrack (parent.getChild (newIndex)))
        raiseFlag (tracksDirty);
}

void EditComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Every row, header, footer and clip draws its own selection mark.
    repaint();
}

void EditComponent::handleAsyncUpdate()
{
    // A rebuild also lays the rows out, via its own call to resized.
    if (consumeFlag (tracksDirty))
        rebuildTrackRows();

    if (consumeFlag (layoutDirty))
        resized();
}

//==============================================================================
bool EditComponent::showsTrack (const daw::Track& track) const
{
    if (track.isTempoTrack())       return viewState.showGlobalTrack;
    if (track.isMarkerTrack())      return viewState.showMarkerTrack;
    if (track.isChordTrack())       return viewState.showChordTrack;
    if (track.isArrangerTrack())    return viewState.showArranger;
    return true;
}

void EditComponent::rebuildTrackRows()
{
    footers.clear (true);
    headers.clear (true);
    rows.clear (true);

    for (auto* track : daw::getAllTracks (edit))
    {
        if (! showsTrack (*track))
            continue;

        // The three arrays grow together, so index i in each refers to the same track.
        addAndMakeVisible (rows.add (new TrackComponent (viewState, track)));
        addAndMakeVisible (headers.add (new TrackHeaderComponent (viewState, track)));
        addAndMakeVisible (footers.add (new TrackFooterComponent (viewState, track)));
    }

    // The new rows were added above the playhead; this puts it back on top without taking focus.
    playhead.toFront (false);
    resized();
}

void EditComponent::resized()
{
    const int headerWidth = viewState.showHeaders ? columnWidth : 0;
    const int footerWidth = viewState.showFooters ? columnWidth : 0;

    playhead.setBounds (getLocalBounds().withTrimmedLeft (headerWidth).withTrimmedRight (footerWidth));

    // A negative viewY scrolls rows above the top edge, e.g. -60 places the first row at y -60.
    int y = juce::roundToInt (viewState.viewY.get());
    const int laneWidth = getWidth() - footerWidth - headerWidth;

    for (int i = 0; i < juce::jmin (rows.size(), headers.size()); ++i)
    {
        headers.getUnchecked (i)->setBounds (0, y, headerWidth, rowHeight);
        rows.getUnchecked (i)->setBounds (headerWidth, y, laneWidth, rowHeight);
        footers.getUnchecked (i)->setBounds (getWidth() - footerWidth, y, footerWidth, rowHeight);
        y += rowPitch;
    }

    // A new visible range moves the clips without changing the rows' sizes.
    for (auto* row : rows)
        row->resized();

    const auto previousHeight = contentHeight;
    // This is the bottom of the last row, without the trailing 2 px gap. With viewY 0 and three
    // rows, y ends at 156 and contentHeight is 154 (2 x 52 + 50).
    contentHeight = y - (rowPitch - rowHeight);

    // The owner is called only on a change, so resizing this view in response does not call it
    // again.
    if (contentHeight != previousHeight && onContentHeightChanged != nullptr)
        onContentHeightChanged();
}
