#pragma once

/** Starts reading the engine's SoundFonts (the General MIDI set and the drum kit of the
    SoundFont folder) on a thread of their own, so the rest of the start-up runs meanwhile.
    Synthesisers created before the reading ends take their file once it is in and render nothing
    until then; the engine facade's construction waits for that before it returns. */
void startLoadingEngineSoundfonts();
