/*
 * Builds JUCE's audio device selector for the engine's device manager, puts it in a dialog window
 * that owns it, and launches that window asynchronously, so the function returns before the dialog
 * is closed.
 */
#include "engine/AudioSettingsDialog.h"

#include "daw/daw.h"

#include <juce_audio_utils/juce_audio_utils.h>

void showAudioSettingsDialog (daw::Engine& engine)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel()
                                         .findColour (juce::ResizableWindow::backgroundColourId);

    // The channel ranges allow every input to be turned off but always keep at least one output
    // channel selected.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (engine.getDeviceManager().deviceManager,
                                                                         0, 512,   // input channels
                                                                         1, 512,   // output channels
                                                                         false,    // no MIDI input options
                                                                         false,    // no MIDI output selector
                                                                         false,    // channels not as stereo pairs
                                                                         true);    // advanced options behind a button
    selector->setSize (400, 600);
    // release gives up the unique_ptr so that the options alone own the selector; launchAsync then
    // passes it to the dialog, which deletes it when closed.
    options.content.setOwned (selector.release());
    options.launchAsync();
}
