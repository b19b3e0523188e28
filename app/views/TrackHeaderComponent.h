#pragma once

#include "app/views/EditViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The left column of a track row: name, volume percentage and the input menu, arm, mute and
    solo buttons. The buttons show what the edit's trees hold, so changes made by any part of the
    engine show here exactly as clicks do. */
class TrackHeaderComponent : public juce::Component,
                             public daw::ValueTreeAllEventListener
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

    daw::AudioTrack* getAudioTrack() const;
    void toggleArm();
    void toggleMute();
    void toggleSolo();
    void openInputMenu();

    JUCE_DECLARE_NON_COPYABLE (TrackHeaderComponent)
};
