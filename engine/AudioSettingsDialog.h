#pragma once

#include "daw/daw.h"

/** Opens the "Audio Settings" dialog (JUCE's device selector for the engine's device manager) and
    returns at once. The dialog is modal, owns its content and deletes itself when closed; choices
    made in it reach the engine through the device manager's change broadcast. Message thread. */
void showAudioSettingsDialog (daw::Engine& engine);
