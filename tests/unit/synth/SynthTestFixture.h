#pragma once

#include "engine/synth/SoundfontSynth.h"
#include "support/SignalMeasures.h"
#include "support/TinySoundFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tembrel::test
{

/** Collects every log line while it is installed. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger()           { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    int count (const juce::String& line) const;
    juce::StringArray getLines() const;

private:
    void logMessage (const juce::String& message) override;

    mutable juce::CriticalSection lock;
    juce::StringArray lines;
};

/** One message scheduled at a sample position of a render. */
struct TimedMidi
{
    double position;
    std::vector<juce::uint8> bytes;
};

TimedMidi noteOn (double position, int channel, int key, int velocity = 127);
TimedMidi noteOff (double position, int channel, int key);
TimedMidi sysex (double position, std::vector<juce::uint8> bytes);

/** A synthesiser on the tiny SoundFont at 44.1 kHz, rendered like a host would: consecutive
    blocks of one destination buffer with the MIDI array stamped in that buffer's sample
    positions. */
class SynthTest : public ::testing::Test
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int hostBlockSize = 512;

    SynthTest();
    ~SynthTest() override;

    std::unique_ptr<daw::SoundfontSynth> makeSynth (const juce::File& soundFont);

    /** Renders numSamples into a fresh buffer of numChannels channels, delivering the messages in
        their blocks. */
    juce::AudioBuffer<float> render (daw::SoundfontSynth&, int numSamples, const std::vector<TimedMidi>& midi = {},
                                     int numChannels = 2);

    /** Renders one block [start, start + numSamples) of dest with the given messages. */
    void renderBlock (daw::SoundfontSynth&, juce::AudioBuffer<float>& dest, int start, int numSamples,
                      const std::vector<TimedMidi>& midi, bool allNotesOff = false);

    /** Pitch of channel 0 over [start, start + numSamples). */
    static double pitchOf (const juce::AudioBuffer<float>&, int start, int numSamples);

    /** The frequency key k plays at in equal temperament with the tiny SoundFont. */
    static double equalTempered (int key);

    juce::TemporaryFile folder;
    juce::File soundFont;
    std::unique_ptr<daw::SoundfontSynth> synth;
    std::unique_ptr<daw::MidiMessageArray> midiArray = std::make_unique<daw::MidiMessageArray>();
};

} // namespace tembrel::test
