#pragma once

#include "app/views/EditViewState.h"
#include "app/views/FlaggedAsyncUpdater.h"
#include "app/views/PlayheadComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrackComponent;
class TrackHeaderComponent;
class TrackFooterComponent;

/** One edit drawn as a column of track rows (header, clip lane, footer) with the playhead over
    the lanes. Rows are rebuilt whenever a track is added, removed or moved anywhere in the edit,
    and laid out again when the visible range or the columns change. It draws nothing itself. */
class EditComponent : public juce::Component,
                      public daw::ValueTreeAllEventListener,
                      public FlaggedAsyncUpdater,
                      public juce::ChangeListener
{
public:
    EditComponent (daw::Edit&, daw::SelectionManager&);
    ~EditComponent() override;

    void resized() override;

    static constexpr int rowHeight = 50;
    static constexpr int rowPitch = 52;
    static constexpr int columnWidth = 150;

    /** The height the rows need, as of the last layout; the owner sizes this view with it. */
    int contentHeight = 0;

    /** Called after a layout that changed contentHeight, so that the owner can resize the view. */
    std::function<void()> onContentHeightChanged;

    daw::Edit& edit;
    EditViewState viewState;

    PlayheadComponent& getPlayhead() noexcept               { return playhead; }
    int getNumRows() const noexcept                         { return rows.size(); }
    TrackComponent* getRow (int i) const noexcept           { return rows[i]; }
    TrackHeaderComponent* getHeader (int i) const noexcept  { return headers[i]; }
    TrackFooterComponent* getFooter (int i) const noexcept  { return footers[i]; }

private:
    PlayheadComponent playhead;
    juce::OwnedArray<TrackComponent> rows;
    juce::OwnedArray<TrackHeaderComponent> headers;
    juce::OwnedArray<TrackFooterComponent> footers;
    bool tracksDirty = false, layoutDirty = false;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeChanged() override {}
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void rebuildTrackRows();
    bool showsTrack (const daw::Track&) const;

    JUCE_DECLARE_NON_COPYABLE (EditComponent)
};
