#pragma once

#include "app/views/EditViewState.h"
#include "app/views/FlaggedAsyncUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The left column of a track row: the name on top, below it the input menu, arm, mute and solo
    buttons with the volume percentage beside them. The buttons show what the edit's trees hold,
    so changes made by any part of the engine show here exactly as clicks do. A press anywhere on
    the header, its labels and buttons included, selects the track. */
class TrackHeaderComponent : public juce::Component,
                             public daw::ValueTreeAllEventListener,
                             private FlaggedAsyncUpdater
{
public:
    TrackHeaderComponent (EditViewState&, daw::Track::Ptr);
    ~TrackHeaderComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getNameLabel() noexcept                { return nameLabel; }
    juce::Label& getVolumeLabel() noexcept              { return volumeLabel; }
    juce::TextButton& getArmButton() noexcept           { return armToggle; }
    juce::TextButton& getMuteButton() noexcept          { return muteToggle; }
    juce::TextButton& getSoloButton() noexcept          { return soloToggle; }
    juce::TextButton& getInputMenuButton() noexcept     { return inputMenuButton; }

private:
    EditViewState& viewState;
    daw::Track::Ptr track;
    juce::ValueTree inputsTree, volumeTree;
    juce::Label nameLabel, volumeLabel;
    juce::TextButton armToggle { "A" }, muteToggle { "M" }, soloToggle { "S" }, inputMenuButton { "I" };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChanged() override {}
    void handleAsyncUpdate() override;

    /** Re-reads whether inputs feed the track; a change of routing may touch the inputs' trees
        hundreds of times in one go, so the reading is done once after it. */
    bool inputsDirty = false;
    void updateArmButton();

    daw::AudioTrack* getAudioTrack() const;
    void selectTrack();
    void toggleArm();
    void toggleMute();
    void toggleSolo();
    void openInputMenu();

    JUCE_DECLARE_NON_COPYABLE (TrackHeaderComponent)
};
