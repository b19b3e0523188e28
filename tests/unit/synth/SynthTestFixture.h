#pragma once

#include "engine/synth/SoundfontSynth.h"
#include "support/LogCapture.h"
#include "support/SignalMeasures.h"
#include "support/TinySoundFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tembrel::test
{

/** One message scheduled at a sample position of a render. */
struct TimedMidi
{
    double position;
    std::vector<juce::uint8> bytes;
};

TimedMidi noteOn (double position, int channel, int key, int velocity = 127);
TimedMidi noteOff (double position, int channel, int key);
TimedMidi sysex (double position, std::vector<juce::uint8> bytes);

/** A single-note retune as the engine builds it: key 60 up a quarter of a semitone in tuning
    program 0 (channel 1). */
inline const std::vector<juce::uint8> key60UpAQuarterOnProgram0 { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x01, 0x3c, 0x3c, 0x1f, 0x7f, 0xf7 };

/** A synthesiser on the tiny SoundFont at 44.1 kHz, rendered like a host would: consecutive
    blocks of one destination buffer with the MIDI array stamped in that buffer's sample
    positions. */
class SynthTest : public ::testing::Test
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int hostBlockSize = 512;

    // A held note is rendered for length samples and its pitch measured past the attack.
    static constexpr int length = 32768;
    static constexpr int measureStart = 4096;
    static constexpr int measureLength = 24576;

    // FluidSynth resolves pitch to whole cents (it rounds down), and the measure adds a little.
    static constexpr double centsTolerance = 1.05;

    SynthTest();
    ~SynthTest() override;

    std::unique_ptr<daw::SoundfontSynth> makeSynth (const juce::File& soundFont);

    /** Renders numSamples into a fresh buffer of numChannels channels, delivering the messages in
        their blocks. */
    juce::AudioBuffer<float> render (daw::SoundfontSynth&, int numSamples, const std::vector<TimedMidi>& midi = {},
                                     int numChannels = 2);

    /** Renders one block [start, start + numSamples) of dest with the given messages, as live
        playback (or, with isRendering, as a render) that plays or stands still. */
    void renderBlock (daw::SoundfontSynth&, juce::AudioBuffer<float>& dest, int start, int numSamples,
                      const std::vector<TimedMidi>& midi, bool allNotesOff = false, bool isPlaying = false,
                      bool isRendering = false);

    /** Pitch of channel 0 over [start, start + numSamples). */
    static double pitchOf (const juce::AudioBuffer<float>&, int start, int numSamples);

    /** The frequency key k plays at in equal temperament with the tiny SoundFont. */
    static double equalTempered (int key);

    /** Plays key on channel after the given messages and returns its pitch in cents from equal
        temperament. */
    double centsOfNote (daw::SoundfontSynth&, int channel, int key, std::vector<TimedMidi> before = {});

    juce::TemporaryFile folder;
    juce::File soundFont;
    std::unique_ptr<daw::SoundfontSynth> synth;
    std::unique_ptr<daw::MidiMessageArray> midiArray = std::make_unique<daw::MidiMessageArray>();
};

} // namespace tembrel::test
