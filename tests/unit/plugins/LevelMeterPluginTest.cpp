/*
 * Tests a meter plugin that passes audio and MIDI through unchanged while recording per-channel
 * peak and RMS and a MIDI note level. Each take of the peak or MIDI level returns the highest
 * value since the previous take and resets it to zero. The RMS reading reports only the latest
 * block.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/LevelMeterPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

class LevelMeterLevels : public ::testing::TestWithParam<float> {};

TEST_P (LevelMeterLevels, PassesAudioUnchangedAndMeasuresPeakAndRms)
{
    const float amplitude = GetParam();
    auto plugin = makePlugin<LevelMeterPlugin>();
    initialise (*plugin);

    // 4800 samples at 1000 Hz are exactly 100 cycles of 48 samples, and sample 12 of each cycle is
    // sin(π/2). The peak therefore equals the amplitude exactly, and the RMS is amplitude/√2.
    auto buffer = makeSine (2, 4800, 1000.0, amplitude);
    // Channel 1 is halved so the two channels give different readings, which checks that they are
    // measured separately.
    buffer.applyGain (1, 0, buffer.getNumSamples(), 0.5f);
    const auto original = buffer;
    process (*plugin, buffer);

    EXPECT_TRUE (buffersEqual (buffer, original));
    EXPECT_EQ (plugin->getNumChannelsMeasured(), 2);
    EXPECT_NEAR (plugin->takePeakLevel (0), amplitude, 1.0e-4);
    EXPECT_NEAR (plugin->takePeakLevel (1), amplitude * 0.5f, 1.0e-4);
    EXPECT_NEAR (plugin->getRmsLevel (0), amplitude / std::sqrt (2.0f), 1.0e-3);
    EXPECT_NEAR (plugin->getRmsLevel (1), amplitude * 0.5f / std::sqrt (2.0f), 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Table, LevelMeterLevels, ::testing::Values (1.0f, 0.5f, 0.01f));

TEST (LevelMeterPlugin, PeakIsHeldUntilTheReaderTakesIt)
{
    auto plugin = makePlugin<LevelMeterPlugin>();
    initialise (*plugin);

    auto loud = makeConstant (1, testBlockSize, 0.8f);
    auto quiet = makeConstant (1, testBlockSize, 0.1f);
    process (*plugin, loud);
    process (*plugin, quiet);

    EXPECT_NEAR (plugin->getRmsLevel (0), 0.1f, 1.0e-6);       // the latest block
    EXPECT_NEAR (plugin->takePeakLevel (0), 0.8f, 1.0e-6);     // the highest since the last read
    // The previous take reset the held peak to zero.
    EXPECT_EQ (plugin->takePeakLevel (0), 0.0f);

    process (*plugin, quiet);
    EXPECT_NEAR (plugin->takePeakLevel (0), 0.1f, 1.0e-6);
}

TEST (LevelMeterPlugin, MeasuresTheLoudestNoteAndPassesMidiUnchanged)
{
    auto plugin = makePlugin<LevelMeterPlugin>();
    initialise (*plugin);

    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0.0);
    midi.add (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 127), 10.0);
    midi.add (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 127), 20.0);
    processMidi (*plugin, midi);

    ASSERT_EQ (midi.size(), 3);
    EXPECT_EQ (midi.getRawData (0)[2], 64);
    // The loudest note-on had velocity 127, which gives 1.0. Levels scale by 1/127, so velocity 32
    // gives 32/127.
    EXPECT_FLOAT_EQ (plugin->takeMidiLevel(), 1.0f);
    EXPECT_EQ (plugin->takeMidiLevel(), 0.0f);

    MidiMessageArray soft;
    soft.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 32), 0.0);
    processMidi (*plugin, soft);
    EXPECT_FLOAT_EQ (plugin->takeMidiLevel(), 32.0f / 127.0f);
}

TEST (LevelMeterPlugin, ChannelsOutsideTheMeterReadSilent)
{
    auto plugin = makePlugin<LevelMeterPlugin>();
    EXPECT_EQ (plugin->takePeakLevel (-1), 0.0f);
    // Channel -1 and channel maxChannels are both outside the meter and read 0.
    EXPECT_EQ (plugin->getRmsLevel (LevelMeterPlugin::maxChannels), 0.0f);
    EXPECT_EQ (plugin->getPluginType(), "level");
    EXPECT_TRUE (plugin->takesMidiInput());
}
