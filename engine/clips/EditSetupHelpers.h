#pragma once

#include "daw/daw.h"

#include <functional>

// Helpers for building edits and picking files by hand. The engine's own operations do not use
// them; they serve tools built on the engine. Message thread only.

/** Makes the edit hold at least index + 1 audio tracks and returns the one at index (null for a
    negative index). */
daw::AudioTrack* ensureAudioTrack (daw::Edit& edit, int index);

/** Creates a new, empty project file "temp_project.tracktion" in the engine's temporary folder
    (replacing one left there) and returns it; an invalid file when it cannot be written. */
juce::File openTemporaryProject (daw::Engine& engine);

/** Opens an asynchronous chooser for one readable audio file, starting in the folder remembered
    under "pitchAndTimeExample". When it closes, the folder of an existing chosen file is
    remembered there, and the callback gets the chooser in every case. */
void chooseAudioFileAsync (daw::Engine& engine, std::function<void (const juce::FileChooser&)> callback);
