#pragma once

#include "app/views/EditViewState.h"
#include "app/views/FlaggedAsyncUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ClipComponent;
class RecordingClipComponent;

/** The clip lane of one track: a clip component per clip, placed on the view's time scale, and,
    while the track records, the growing take. Follows the track's tree, so clips added, moved or
    removed by any part of the engine show at the next update. */
class TrackComponent : public juce::Component,
                       public daw::ValueTreeAllEventListener,
                       public FlaggedAsyncUpdater,
                       public juce::ChangeListener
{
public:
    TrackComponent (EditViewState&, daw::Track::Ptr);
    ~TrackComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    daw::Track& getTrack() const noexcept                    { return *track; }
    int getNumClipComponents() const noexcept                { return clips.size(); }
    ClipComponent* getClipComponent (int i) const noexcept   { return clips[i]; }
    RecordingClipComponent* getRecordingClip() const noexcept { return recordingClip.get(); }

private:
    EditViewState& viewState;
    daw::Track::Ptr track;
    juce::OwnedArray<ClipComponent> clips;
    std::unique_ptr<RecordingClipComponent> recordingClip;
    bool clipsDirty = false, positionsDirty = false, recordingDirty = false;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeChanged() override {}
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void rebuildClips();
    void updateRecordingClip();
    bool isRecordingIntoTrack() const;

    JUCE_DECLARE_NON_COPYABLE (TrackComponent)
};
