/*
 * Keeps a track's clip lane in step with the engine. Tree and transport callbacks only raise flags
 * (clipsDirty, positionsDirty, recordingDirty), and handleAsyncUpdate consumes them in that order:
 * it rebuilds every clip component, re-places them, then adds or removes the take being recorded.
 * resized places each clip by mapping its start and end through the view's seconds-to-pixels
 * scale. A click selects only this track.
 */
#include "app/views/TrackComponent.h"
#include "app/views/AudioClipComponent.h"
#include "app/views/MidiClipComponent.h"
#include "app/views/RecordingClipComponent.h"
#include "app/views/SelectionMark.h"

namespace
{
    bool isClipTree (const juce::ValueTree& v)     { return daw::Clip::isClipState (v); }

    // Property names compared against changes made to clip trees.
    const juce::Identifier startId ("start"), lengthId ("length"), colourId ("colour"), nameId ("name");
}

TrackComponent::TrackComponent (EditViewState& vs, daw::Track::Ptr t)
    : viewState (vs), track (std::move (t))
{
    track->state.addListener (this);
    track->edit.getTransport().addChangeListener (this);
    // The clip components are built by the first handleAsyncUpdate, not here.
    raiseFlag (clipsDirty);
}

TrackComponent::~TrackComponent()
{
    // Listeners go before the child components, so no callback reaches a lane being torn down.
    track->edit.getTransport().removeChangeListener (this);
    track->state.removeListener (this);
    recordingClip.reset();
    clips.clear (true);
}

void TrackComponent::mouseDown (const juce::MouseEvent&)
{
    viewState.selectionManager.selectOnly (track.get());
}

void TrackComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);

    // When headers or footers show, the frame reaches 4 px past that edge so the row's marks join.
    if (viewState.selectionManager.isSelected (track.get()))
        drawSelectionMark (g, getLocalBounds(), viewState.showHeaders ? 4 : 0, viewState.showFooters ? 4 : 0);
}

void TrackComponent::resized()
{
    for (auto* clipComponent : clips)
    {
        const auto position = clipComponent->getClip().getPosition();
        // A clip from 2 s to 5 s spans secondsToX(2)..secondsToX(5) and the full lane height.
        const auto x1 = viewState.secondsToX (position.getStart().inSeconds(), getWidth());
        const auto x2 = viewState.secondsToX (position.getEnd().inSeconds(), getWidth());
        clipComponent->setBounds (x1, 0, x2 - x1, getHeight());
    }
}

//==============================================================================
void TrackComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes to the track's own properties or to non-clip children are ignored.
    if (! isClipTree (tree))
        return;

    if (property == startId || property == lengthId)
    {
        // Start or length moves a clip without changing the set of clips, so re-placing is enough.
        raiseFlag (positionsDirty);
    }
    else if (property == colourId || property == nameId)
    {
        // A clip recoloured or renamed by any part of the engine shows at once.
        for (auto* clipComponent : clips)
            if (clipComponent->getClip().state == tree)
                clipComponent->repaint();
    }
}

void TrackComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isClipTree (child))
        raiseFlag (clipsDirty);
}

void TrackComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isClipTree (child))
        raiseFlag (clipsDirty);
}

void TrackComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    // Both indices are checked, since either moved child may be a clip.
    if (isClipTree (parent.getChild (oldIndex)) || isClipTree (parent.getChild (newIndex)))
        raiseFlag (positionsDirty);
}

void TrackComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any transport change (start, stop, record) re-checks whether the take should show.
    raiseFlag (recordingDirty);
}

void TrackComponent::handleAsyncUpdate()
{
    // rebuildClips already re-places every clip, so a positionsDirty raised with it only repeats
    // that layout.
    if (consumeFlag (clipsDirty))
        rebuildClips();

    if (consumeFlag (positionsDirty))
        resized();

    if (consumeFlag (recordingDirty))
        updateRecordingClip();
}

//==============================================================================
void TrackComponent::rebuildClips()
{
    // Every clip component is deleted and made again, so any state held by a clip component is
    // lost on each add or removal.
    clips.clear (true);

    // Only clip tracks hold clips; other tracks end with an empty lane.
    if (auto* clipTrack = dynamic_cast<daw::ClipTrack*> (track.get()))
    {
        for (auto* clip : clipTrack->getClips())
        {
            ClipComponent* component = nullptr;

            if (auto* wave = dynamic_cast<daw::WaveAudioClip*> (clip))
                component = new AudioClipComponent (viewState, wave);
            else if (auto* midi = dynamic_cast<daw::MidiClip*> (clip))
                component = new MidiClipComponent (viewState, midi);
            else
                component = new ClipComponent (viewState, clip);

            addAndMakeVisible (clips.add (component));
        }
    }

    // A take being recorded stays above the clips it may cover.
    if (recordingClip != nullptr)
        recordingClip->toFront (false);

    resized();
}

bool TrackComponent::isRecordingIntoTrack() const
{
    auto* audioTrack = dynamic_cast<daw::AudioTrack*> (track.get());

    // Showing the take needs an audio track, a recording transport, and a device that records,
    // targets this track and is enabled on it.
    if (audioTrack == nullptr || ! track->edit.getTransport().isRecording())
        return false;

    for (auto* instance : track->edit.getAllInputDevices())
        if (instance->isRecording() && instance->isOnTargetTrack (*track) && instance->isRecordingEnabled (*track))
            return true;

    return false;
}

void TrackComponent::updateRecordingClip()
{
    // The take grows on the lane while the track records and goes when recording ends (the
    // recorded clip then arrives as a clip of the track).
    if (isRecordingIntoTrack())
    {
        // Made once and kept while recording goes on, so the take keeps growing rather than
        // restarting.
        if (recordingClip == nullptr)
        {
            recordingClip = std::make_unique<RecordingClipComponent> (track, viewState);
            addAndMakeVisible (*recordingClip);
        }
    }
    else
    {
        // Deleting the take removes it from the lane.
        recordingClip.reset();
    }
}
