/*
 * Shows one track's name, volume percentage and its input, arm, mute and solo buttons, and keeps
 * them in step with the edit's value trees rather than with its own clicks. Clicks change the
 * track or its routing through the engine. The shown state comes back through
 * valueTreePropertyChanged, which listens on the track's tree, its volume plugin's tree and the
 * edit's input-device tree. Input routing changes only raise a flag and are read once in
 * handleAsyncUpdate. The destructor cancels any pending update, then removes the listeners the
 * constructor added.
 */
#include "app/views/TrackHeaderComponent.h"
#include "app/views/SelectionMark.h"
#include "app/views/TrackInputMenu.h"
#include "engine/recording/TrackInputs.h"

namespace
{
    // Property names read from the track's tree (mute, solo) and from the volume plugin's tree
    // (volume).
    const juce::Identifier muteId ("mute"), soloId ("solo"), volumeId ("volume");

    // The name on a line of its own over the button strip; the volume beside the buttons, in a
    // font as readable as the name's.
    constexpr int margin = 4;
    constexpr int nameHeight = 18;
    constexpr int gapBelowName = 4;
    constexpr int buttonGap = 2;
    constexpr int gapBeforeVolume = 6;
    constexpr float volumeFontHeight = 14.0f;
}

TrackHeaderComponent::TrackHeaderComponent (EditViewState& vs, daw::Track::Ptr t)
    : viewState (vs), track (std::move (t))
{
    for (auto* c : std::initializer_list<juce::Component*> { &nameLabel, &volumeLabel, &armToggle,
                                                             &muteToggle, &soloToggle, &inputMenuButton })
        addAndMakeVisible (c);

    // A press anywhere on the header selects the track: the labels let presses through to it, and
    // a button selects it when it goes down, besides doing its own job.
    nameLabel.setInterceptsMouseClicks (false, false);
    volumeLabel.setInterceptsMouseClicks (false, false);

    // onStateChange fires on every state change of a button, release and hover included, so the
    // isDown check selects on the press alone; onClick still runs as usual on release.
    for (auto* button : { &armToggle, &muteToggle, &soloToggle, &inputMenuButton })
        button->onStateChange = [this, button]
        {
            if (button->isDown())
                selectTrack();
        };

    volumeLabel.setFont (juce::Font (volumeFontHeight));
    volumeLabel.setJustificationType (juce::Justification::centredLeft);

    armToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    muteToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    soloToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::green);

    nameLabel.setText (track->getName(), juce::dontSendNotification);

    // Only audio tracks get click handlers and an arm state; other tracks hide arm, mute and solo.
    if (auto* audioTrack = getAudioTrack())
    {
        if (auto* volume = audioTrack->getVolumePlugin())
        {
            // Without a volume plugin volumeTree stays invalid, so no volume change ever reaches
            // the label.
            volumeTree = volume->state;
            volumeTree.addListener (this);
        }

        inputMenuButton.onClick = [this] { openInputMenu(); };
        armToggle.onClick = [this] { toggleArm(); };
        muteToggle.onClick = [this] { toggleMute(); };
        soloToggle.onClick = [this] { toggleSolo(); };
        // Set without notification so that reading the initial state does not fire onClick.
        armToggle.setToggleState (isTrackArmed (*audioTrack, 0), juce::dontSendNotification);
    }
    else
    {
        armToggle.setVisible (false);
        muteToggle.setVisible (false);
        soloToggle.setVisible (false);
    }

    track->state.addListener (this);

    // The edit may have no INPUTDEVICES child; inputsTree is then invalid and the arm button is
    // not refreshed from it below.
    inputsTree = track->edit.state.getChildWithName ("INPUTDEVICES");
    inputsTree.addListener (this);

    // Listeners only report changes, so the current mute and solo are loaded by calling the
    // handler directly.
    valueTreePropertyChanged (track->state, muteId);
    valueTreePropertyChanged (track->state, soloId);
    if (inputsTree.isValid())
        updateArmButton();
}

TrackHeaderComponent::~TrackHeaderComponent()
{
    // Cancelled first so a queued handleAsyncUpdate cannot run on a header being destroyed.
    cancelPendingUpdate();

    track->state.removeListener (this);
    volumeTree.removeListener (this);
    inputsTree.removeListener (this);
}

daw::AudioTrack* TrackHeaderComponent::getAudioTrack() const
{
    // nullptr for any track that is not an audio track; each audio-only action checks this.
    return dynamic_cast<daw::AudioTrack*> (track.get());
}

void TrackHeaderComponent::mouseDown (const juce::MouseEvent&)
{
    selectTrack();
}

void TrackHeaderComponent::selectTrack()
{
    // Replaces the whole selection with this track.
    viewState.selectionManager.selectOnly (track.get());
}

void TrackHeaderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey);
    // The rightmost 2 px are left unfilled.
    g.fillRect (getLocalBounds().withTrimmedRight (2));

    if (viewState.selectionManager.isSelected (track.get()))
        drawSelectionMark (g, getLocalBounds(), 0, 4);
}

void TrackHeaderComponent::resized()
{
    auto r = getLocalBounds().reduced (margin);
    nameLabel.setBounds (r.removeFromTop (nameHeight));
    r.removeFromTop (gapBelowName);

    // Buttons are squares as tall as what is left under the name: a 60 px header gives 60 − 2×4 −
    // 18 − 4 = 30 px.
    const int side = r.getHeight();
    juce::Component* buttons[] = { &inputMenuButton, &armToggle, &muteToggle, &soloToggle };

    for (size_t i = 0; i < std::size (buttons); ++i)
    {
        buttons[i]->setBounds (r.removeFromLeft (side));
        // Each button but the last is followed by buttonGap, the last by gapBeforeVolume; with 30
        // px sides the buttons take 4×30 + 3×2 + 6 = 132 px and the volume label gets the rest.
        r.removeFromLeft (i + 1 < std::size (buttons) ? buttonGap : gapBeforeVolume);
    }

    volumeLabel.setBounds (r);
}

//==============================================================================
void TrackHeaderComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // JUCE also reports property changes in a listened tree's subtrees, so this one handler serves
    // all three trees and tells them apart here. Each branch returns, so a change is handled only
    // once.
    if (daw::TrackList::isTrack (tree))
    {
        // An unset property reads as false.
        if (property == muteId)
            muteToggle.setToggleState (tree.getProperty (muteId, false), juce::dontSendNotification);
        else if (property == soloId)
            soloToggle.setToggleState (tree.getProperty (soloId, false), juce::dontSendNotification);

        return;
    }

    if (volumeTree.isValid() && tree == volumeTree)
    {
        if (property == volumeId)
        {
            // The stored volume is scaled by 100 and truncated, so 0.756 shows as "75%".
            const auto percent = (int) ((double) tree.getProperty (volumeId) * 100.0);
            volumeLabel.setText (juce::String::formatted ("%d%%", percent), juce::dontSendNotification);
        }

        return;
    }

    // A routing change may touch these trees many times in one go; the flag defers the reread to a
    // single handleAsyncUpdate. Non-audio tracks have no arm button to refresh.
    if (tree.hasType ("INPUTDEVICES") || tree.hasType ("INPUTDEVICE") || tree.hasType ("INPUTDEVICEDESTINATION"))
        if (getAudioTrack() != nullptr)
            raiseFlag (inputsDirty);
}

void TrackHeaderComponent::handleAsyncUpdate()
{
    // Rereads only if an input change was flagged since the last update.
    if (consumeFlag (inputsDirty))
        updateArmButton();
}

void TrackHeaderComponent::updateArmButton()
{
    if (auto* audioTrack = getAudioTrack())
    {
        // Arming is offered only while an input feeds the track.
        armToggle.setEnabled (trackHasInputDevice (*audioTrack, 0));
        armToggle.setToggleState (isTrackArmed (*audioTrack, 0), juce::dontSendNotification);
    }
}

//==============================================================================
void TrackHeaderComponent::toggleArm()
{
    if (auto* audioTrack = getAudioTrack())
    {
        setTrackArmed (*audioTrack, ! isTrackArmed (*audioTrack, 0), 0);
        // Reads the armed state back instead of assuming the toggle took effect, so the button
        // shows what the track holds.
        armToggle.setToggleState (isTrackArmed (*audioTrack, 0), juce::dontSendNotification);
    }
}

void TrackHeaderComponent::toggleMute()
{
    // The mute button is not set here; it follows the track tree's mute property through
    // valueTreePropertyChanged.
    track->setMute (! track->isMuted (false));
}

void TrackHeaderComponent::toggleSolo()
{
    track->setSolo (! track->isSolo (false));
}

void TrackHeaderComponent::openInputMenu()
{
    if (auto* audioTrack = getAudioTrack())
    {
        TrackInputMenu menu (*audioTrack, viewState.showWaveDevices, viewState.showMidiDevices);
        // show() blocks until the menu closes and returns 0 when it is dismissed, which apply
        // ignores.
        menu.apply (menu.build().show());
    }
}
