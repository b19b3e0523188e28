#pragma once

#include <juce_core/juce_core.h>

namespace tembrel::test
{

/** A SoundFont of about 2 KB written on the fly for tests: one looped sine sample whose loop holds
    whole cycles, so key 69 plays exactly 440 Hz at any output rate. Preset 0:0 ("Sine") plays it
    over the whole keyboard, and the percussion kit 128:0 ("Kit") plays the same sample, so channel
    10 sounds too. Preset 0:1 ("Bright", program 1) plays a second sample of the same pitch with a
    strong third harmonic (0.6 and 0.4 of the amplitude), so a program change shows in the timbre.
    Envelopes are left at their defaults (instant attack and release). */
struct TinySoundFont
{
    static constexpr int brightProgram = 1;
    static constexpr double sampleRate = 44000.0;      // 100 samples per cycle at 440 Hz
    static constexpr int rootKey = 69;
    static constexpr double rootFrequency = 440.0;
};

/** Returns the SoundFont's bytes. */
juce::MemoryBlock makeTinySoundFont();

/** Writes the SoundFont as dir/fileName (creating dir) and returns the file. */
juce::File writeTinySoundFont (const juce::File& dir, const juce::String& fileName = "tiny.sf2");

} // namespace tembrel::test
