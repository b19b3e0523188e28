/*
 * Checks a reverb plugin through the shared test helpers. Each test builds a plugin with
 * makePlugin and changes its settings through the setters. It then calls initialise, runs buffers
 * through process and measures them with rmsLevel or getMagnitude. Settings must be set before
 * initialise and process, because the sound is read only after both. The setters are also checked
 * against the plugin's state tree, whose property names ("wet", "roomSize") differ from the
 * automatable parameter IDs ("wet level", "room size").
 */
#include "PluginTestSupport.h"

#include "daw/plugins/ReverbPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

/** The energy of the reverb's tail after a single click, measured after the click's dry part. */
double tailRms (ReverbPlugin& plugin, int from = 2400, int length = 12000)
{
    // Initialises the plugin itself, so setter calls must come before tailRms, and a plugin
    // measured twice is initialised again before its second click.
    initialise (plugin);
    juce::AudioBuffer<float> buffer (2, from + length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    // Both channels carry a unit click at sample 0. With the default arguments, only channel 0 is
    // measured, from sample 2400 to sample 14400.
    process (plugin, buffer);
    return rmsLevel (buffer, 0, from, length);
}

} // namespace

TEST (ReverbPlugin, StartsWithTheDefaultSettings)
{
    auto plugin = makePlugin<ReverbPlugin>();
    EXPECT_FLOAT_EQ (plugin->getRoomSize(), 0.3f);
    EXPECT_FLOAT_EQ (plugin->getDamp(), 0.5f);
    EXPECT_FLOAT_EQ (plugin->getWet(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (plugin->getDry(), 0.5f);
    EXPECT_FLOAT_EQ (plugin->getWidth(), 1.0f);
    EXPECT_FLOAT_EQ (plugin->getMode(), 0.0f);
    EXPECT_EQ (plugin->getPluginType(), "reverb");

    for (auto id : { "room size", "damping", "wet level", "dry level", "width", "mode" })
        EXPECT_NE (plugin->getAutomatableParameterByID (id), nullptr) << id;
}

struct ClampCase
{
    // Pointer to the setter under test, called on the plugin through ->*, paired with the name of
    // the state property that setter writes.
    void (ReverbPlugin::*setter) (float);
    const char* property;
    float input, expected;
};

class ReverbSetters : public ::testing::TestWithParam<ClampCase> {};

TEST_P (ReverbSetters, HoldValuesWithinZeroToOne)
{
    const auto c = GetParam();
    auto plugin = makePlugin<ReverbPlugin>();
    ((*plugin).*c.setter) (c.input);
    // The value is read back from the state tree, not from a getter, so a case passes only if the
    // setter clamps before storing: setWet (5) must store 1 and setDry (-1) must store 0.
    EXPECT_FLOAT_EQ ((float) plugin->state[c.property], c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, ReverbSetters, ::testing::Values (
    ClampCase { &ReverbPlugin::setWet, "wet", 5.0f, 1.0f },
    ClampCase { &ReverbPlugin::setWet, "wet", 0.25f, 0.25f },
    ClampCase { &ReverbPlugin::setDry, "dry", -1.0f, 0.0f },
    ClampCase { &ReverbPlugin::setRoomSize, "roomSize", 1.5f, 1.0f },
    ClampCase { &ReverbPlugin::setDamp, "damp", -0.1f, 0.0f },
    ClampCase { &ReverbPlugin::setWidth, "width", 0.7f, 0.7f },
    ClampCase { &ReverbPlugin::setMode, "mode", 3.0f, 1.0f }));

class ReverbDryLevel : public ::testing::TestWithParam<float> {};

TEST_P (ReverbDryLevel, WithWetOffTheSignalIsScaledByTwiceTheDryLevel)
{
    const float dry = GetParam();
    auto plugin = makePlugin<ReverbPlugin>();
    plugin->setWet (0.0f);
    plugin->setDry (dry);
    initialise (*plugin);

    auto buffer = makeSine (2, 4800, 440.0, 0.5f);
    const auto original = buffer;
    process (*plugin, buffer);

    // With wet at 0 the output is the input times 2 × dry. The default dry of 0.5 leaves the sine
    // at its own level, dry 1 doubles it and dry 0 must give silence.
    EXPECT_NEAR (rmsLevel (buffer, 0, 0, 4800), 2.0 * dry * rmsLevel (original, 0, 0, 4800), 1.0e-4);
    EXPECT_NEAR (rmsLevel (buffer, 1, 0, 4800), 2.0 * dry * rmsLevel (original, 1, 0, 4800), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Table, ReverbDryLevel, ::testing::Values (0.5f, 0.25f, 1.0f, 0.0f));

TEST (ReverbPlugin, TailLevelFollowsTheWetLevel)
{
    auto quieter = makePlugin<ReverbPlugin>();
    quieter->setDry (0.0f);
    quieter->setWet (0.2f);

    auto louder = makePlugin<ReverbPlugin>();
    louder->setDry (0.0f);
    louder->setWet (0.4f);

    auto none = makePlugin<ReverbPlugin>();
    none->setDry (0.0f);
    none->setWet (0.0f);

    const auto quietTail = tailRms (*quieter);
    // Guards the ratio below against dividing by a near-zero tail. With dry at 0 only the wet part
    // remains, so doubling wet from 0.2 to 0.4 must double the tail's RMS.
    ASSERT_GT (quietTail, 1.0e-5);
    EXPECT_NEAR (tailRms (*louder) / quietTail, 2.0, 1.0e-3);
    // Wet at 0 must give an exact zero, not a small residue.
    EXPECT_EQ (tailRms (*none), 0.0);
}

TEST (ReverbPlugin, LargerRoomRingsLonger)
{
    auto small = makePlugin<ReverbPlugin>();
    // Both tails are measured from sample 24000, long after the click, where the room size decides
    // how much is left.
    small->setRoomSize (0.1f);
    auto large = makePlugin<ReverbPlugin>();
    large->setRoomSize (0.9f);

    // Late in the tail, the large room still rings well above the small one.
    EXPECT_GT (tailRms (*large, 24000, 12000), 4.0 * tailRms (*small, 24000, 12000));
}

TEST (ReverbPlugin, ClearsChannelsBeyondTheStereoPair)
{
    auto plugin = makePlugin<ReverbPlugin>();
    initialise (*plugin);

    auto buffer = makeSine (4, 4800, 440.0, 0.5f);
    process (*plugin, buffer);

    // Only the stereo pair carries output: channel 0 keeps a peak above 0.1, while channels 2 and
    // 3 of the four-channel buffer must come back exactly zero.
    EXPECT_GT (buffer.getMagnitude (0, 0, 4800), 0.1f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 4800), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 4800), 0.0f);
}

TEST (ReverbPlugin, MonoBufferIsProcessedInPlace)
{
    auto plugin = makePlugin<ReverbPlugin>();
    plugin->setDry (0.0f);
    plugin->setWet (1.0f);
    initialise (*plugin);

    juce::AudioBuffer<float> buffer (1, 9600);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    process (*plugin, buffer);

    // With dry at 0, any RMS above 1e-4 between samples 2400 and 7200 can only be reverb, so a
    // one-channel buffer must still produce a tail.
    EXPECT_GT (rmsLevel (buffer, 0, 2400, 4800), 1.0e-4);
}

TEST (ReverbPlugin, RestsWhileSilenceHasLastedLongerThanItsTail)
{
    auto plugin = makePlugin<ReverbPlugin>();
    // A small room with full damping lets the tail die quickly, so 96000 samples of silence after
    // the click leave the plugin resting when the next block arrives.
    plugin->setRoomSize (0.1f);
    plugin->setDamp (1.0f);
    initialise (*plugin);

    juce::AudioBuffer<float> clickThenSilence (2, 96000);
    clickThenSilence.clear();
    clickThenSilence.setSample (0, 0, 1.0f);
    process (*plugin, clickThenSilence);

    // Far below the silence threshold: once resting, the reverb leaves such a block as it is.
    auto whisper = makeConstant (2, testBlockSize, 1.0e-5f);
    const auto original = whisper;
    process (*plugin, whisper);
    EXPECT_TRUE (buffersEqual (whisper, original));

    // Sound wakes it at once.
    auto click = makeConstant (2, testBlockSize, 0.0f);
    click.setSample (0, 0, 1.0f);
    process (*plugin, click);
    // A processed block no longer holds the raw 1.0 at sample 0; an unchanged value would show
    // that the plugin was still resting.
    EXPECT_NE (click.getSample (0, 0), 1.0f);
}
