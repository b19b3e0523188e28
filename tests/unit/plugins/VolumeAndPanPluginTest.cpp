/*
 * Tests a volume-and-pan plugin whose fader is stored as a position from 0 to 1 rather than in
 * decibels. The tables encode the fader scale dB = 20 × ln(position) + 6, where position 0 means
 * silence (-100 dB), and the pan laws chosen by the integer "panLaw" state property. Sound is
 * checked by feeding a constant 1.0, so the output samples are the gains themselves. Other tests
 * cover the ramp after a fader move, channels beyond the stereo pair, mono buffers, edits written
 * straight to the state tree, and velocity scaling when apply-to-MIDI is on.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/VolumeAndPanPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

// The fader position for 0 dB, about 0.740818: 20 × ln(exp(-0.3)) + 6 = -6 + 6 = 0.
const float zeroDbPosition = std::exp (-0.3f);

/** Gains the plugin applies to a steady stereo signal of 1.0 (after any ramp has finished). */
struct MeasuredGains
{
    float left, right;
};

MeasuredGains measureStereoGains (VolumeAndPanPlugin& plugin)
{
    initialise (plugin);
    // Two blocks of 1.0 are processed and only the last sample is read, so any ramp from an
    // earlier setting has finished by the time the gain is measured.
    auto buffer = makeConstant (2, 2 * testBlockSize, 1.0f);
    process (plugin, buffer);
    const int last = buffer.getNumSamples() - 1;
    return { buffer.getSample (0, last), buffer.getSample (1, last) };
}

} // namespace

//==============================================================================
struct FaderCase
{
    float position;
    float expectedDb;     // -100 stands for silence
};

class FaderPositionLevels : public ::testing::TestWithParam<FaderCase> {};

TEST_P (FaderPositionLevels, PositionGivesTheLevelOfTheFaderScale)
{
    const auto c = GetParam();
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setSliderPos (c.position);

    // Worked points on the scale: position 0.5 gives 20 × ln(0.5) + 6 ≈ -7.86 dB, and position 1
    // gives the top of +6 dB.
    EXPECT_NEAR (plugin->getVolumeDb(), c.expectedDb, 1.0e-4);

    const auto gains = measureStereoGains (*plugin);
    // Converts the expected level to a linear gain, treating the -100 dB floor as exact silence
    // rather than 10^-5.
    const float expectedGain = c.expectedDb <= -100.0f ? 0.0f : std::pow (10.0f, c.expectedDb / 20.0f);
    EXPECT_NEAR (gains.left, expectedGain, 1.0e-5);
    EXPECT_NEAR (gains.right, expectedGain, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Table, FaderPositionLevels, ::testing::Values (
    FaderCase { zeroDbPosition, 0.0f },
    FaderCase { 1.0f, 6.0f },
    FaderCase { 0.5f, 20.0f * std::log (0.5f) + 6.0f },
    FaderCase { 0.1f, 20.0f * std::log (0.1f) + 6.0f },
    FaderCase { 0.0f, -100.0f }));

TEST (VolumeAndPanPlugin, NewPluginSitsAtZeroDbCentred)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    // 0.740818 is zeroDbPosition, so a new plugin starts at unity gain with centre pan, the linear
    // law and apply-to-MIDI off.
    EXPECT_NEAR (plugin->getSliderPos(), 0.740818f, 1.0e-6);
    EXPECT_NEAR (plugin->getVolumeDb(), 0.0f, 1.0e-5);
    EXPECT_EQ (plugin->getPan(), 0.0f);
    EXPECT_FALSE (plugin->getApplyToMidi());
    EXPECT_EQ (plugin->getPanLaw(), PanLaw::linear);

    const auto gains = measureStereoGains (*plugin);
    EXPECT_NEAR (gains.left, 1.0f, 1.0e-5);
    EXPECT_NEAR (gains.right, 1.0f, 1.0e-5);
}

//==============================================================================
struct SetterCase
{
    float input, expected;
};

class SliderPosSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P (SliderPosSetter, HoldsPositionWithinZeroToOne)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setSliderPos (GetParam().input);
    EXPECT_FLOAT_EQ (plugin->getSliderPos(), GetParam().expected);
    // The "volume" state property holds the clamped fader position, not a level in decibels.
    EXPECT_FLOAT_EQ ((float) plugin->state["volume"], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Table, SliderPosSetter, ::testing::Values (
    SetterCase { 0.3f, 0.3f }, SetterCase { 1.0f, 1.0f }, SetterCase { 1.5f, 1.0f },
    SetterCase { 0.0f, 0.0f }, SetterCase { -0.2f, 0.0f }));

class VolumeDbSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P (VolumeDbSetter, MovesTheFaderToThePositionOfTheLevel)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setVolumeDb (GetParam().input);
    // setVolumeDb inverts the fader scale: -20 dB gives exp((-20 - 6) / 20) = exp(-1.3). Levels
    // above +6 dB stop at position 1, and -100 dB or lower goes to 0.
    EXPECT_NEAR (plugin->getSliderPos(), GetParam().expected, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Table, VolumeDbSetter, ::testing::Values (
    SetterCase { 0.0f, zeroDbPosition },
    SetterCase { 6.0f, 1.0f },
    SetterCase { 12.0f, 1.0f },                       // beyond the fader's top
    SetterCase { -20.0f, std::exp (-1.3f) },
    SetterCase { -100.0f, 0.0f },
    SetterCase { -250.0f, 0.0f }));

class PanSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P (PanSetter, SnapsNearCentreAndHoldsWithinRange)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setPan (GetParam().input);
    // Pans within 0.005 of centre snap to exactly 0, so 0.004 and -0.005 read 0 while 0.006 is
    // kept. Values beyond ±1 are clamped.
    EXPECT_FLOAT_EQ (plugin->getPan(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Table, PanSetter, ::testing::Values (
    SetterCase { 0.004f, 0.0f }, SetterCase { -0.005f, 0.0f }, SetterCase { 0.006f, 0.006f },
    SetterCase { -0.3f, -0.3f }, SetterCase { 1.0f, 1.0f }, SetterCase { 2.0f, 1.0f },
    SetterCase { -3.0f, -1.0f }));

//==============================================================================
struct PanLawCase
{
    int lawProperty;      // value written to "panLaw"; 99 = property absent
    float pan;
    float expectedLeft, expectedRight;
};

class PanLaws : public ::testing::TestWithParam<PanLawCase> {};

TEST_P (PanLaws, SplitTheSignalAsTheLawSays)
{
    const auto c = GetParam();
    auto plugin = makePlugin<VolumeAndPanPlugin>();

    // Leaving the property unset must act as the linear law, as the table's cases for 0 and -1
    // also do.
    if (c.lawProperty != 99)
        plugin->state.setProperty ("panLaw", c.lawProperty, nullptr);

    plugin->setPan (c.pan);
    const auto gains = measureStereoGains (*plugin);

    EXPECT_NEAR (gains.left, c.expectedLeft, 1.0e-4);
    EXPECT_NEAR (gains.right, c.expectedRight, 1.0e-4);
}

namespace
{
    // Converts decibels to linear gain for the table below; for example, -6 dB gives about 0.501.
    float dbGain (float dB) { return std::pow (10.0f, dB / 20.0f); }
}

// Linear law: left = 1 - pan and right = 1 + pan, so pan 0.5 gives 0.5 and 1.5. Law 2's centre of
// -3.0103 dB is 0.7071 per side, and law 4's 0.5 is that value squared. At pan 0.5, law 2 gives
// sin(π/8) ≈ 0.383 on the left and sin(3π/8) ≈ 0.924 on the right.
INSTANTIATE_TEST_SUITE_P (Table, PanLaws, ::testing::Values (
    // Linear: centre at unity, hard pan doubles one side.
    PanLawCase { 99, 0.0f, 1.0f, 1.0f },
    PanLawCase { 99, 1.0f, 0.0f, 2.0f },
    PanLawCase { 0, -1.0f, 2.0f, 0.0f },
    PanLawCase { 0, 0.5f, 0.5f, 1.5f },
    PanLawCase { -1, 0.5f, 0.5f, 1.5f },
    // Sine laws: the centre attenuation (the -3 dB split raised to a power) names the law, hard pan
    // gives unity on one side.
    PanLawCase { 1, 0.0f, dbGain (-2.5086f), dbGain (-2.5086f) },
    PanLawCase { 2, 0.0f, dbGain (-3.0103f), dbGain (-3.0103f) },
    PanLawCase { 3, 0.0f, dbGain (-4.5154f), dbGain (-4.5154f) },
    PanLawCase { 4, 0.0f, 0.5f, 0.5f },
    PanLawCase { 2, 1.0f, 0.0f, 1.0f },
    PanLawCase { 4, -1.0f, 1.0f, 0.0f },
    PanLawCase { 2, 0.5f, std::sin (0.25f * juce::MathConstants<float>::halfPi),
                          std::sin (0.75f * juce::MathConstants<float>::halfPi) }));

//==============================================================================
TEST (VolumeAndPanPlugin, VolumeChangeRampsAcrossTheNextBlock)
{
    // Moves the fader from 0 dB to silence between blocks. The second block must fall steadily
    // from 1.0 at its first sample, through about 0.5 at its middle, to about 0 at its end, and
    // never rise. The third block must be fully silent.
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setVolumeDb (0.0f);
    initialise (*plugin);

    auto first = makeConstant (2, testBlockSize, 1.0f);
    process (*plugin, first);

    plugin->setSliderPos (0.0f);
    auto second = makeConstant (2, testBlockSize, 1.0f);
    process (*plugin, second);

    EXPECT_NEAR (second.getSample (0, 0), 1.0f, 1.0e-5);
    EXPECT_NEAR (second.getSample (0, testBlockSize / 2), 0.5f, 0.01f);
    EXPECT_NEAR (second.getSample (1, testBlockSize - 1), 0.0f, 0.01f);

    for (int i = 1; i < testBlockSize; ++i)
        ASSERT_LE (second.getSample (0, i), second.getSample (0, i - 1));

    auto third = makeConstant (2, testBlockSize, 1.0f);
    process (*plugin, third);
    EXPECT_EQ (third.getMagnitude (0, testBlockSize), 0.0f);
}

TEST (VolumeAndPanPlugin, ChannelsAboveTwoGetVolumeButNoPan)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setVolumeDb (-6.0f);
    plugin->setPan (1.0f);
    initialise (*plugin);

    auto buffer = makeConstant (4, testBlockSize, 1.0f);
    process (*plugin, buffer);

    const float g = dbGain (-6.0f);
    // Linear law with hard right pan: channel 0 gets 0 and channel 1 gets 2 × g, where g =
    // 10^(-6/20) ≈ 0.501. Channels 2 and 3 get g alone.
    EXPECT_NEAR (buffer.getSample (0, 10), 0.0f, 1.0e-6);
    EXPECT_NEAR (buffer.getSample (1, 10), 2.0f * g, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (2, 10), g, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (3, 10), g, 1.0e-5);
}

TEST (VolumeAndPanPlugin, MonoBufferGetsVolumeOnly)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setVolumeDb (-6.0f);
    plugin->setPan (-1.0f);
    initialise (*plugin);

    auto buffer = makeConstant (1, testBlockSize, 1.0f);
    process (*plugin, buffer);
    // A single channel takes only the volume, so hard-left pan neither doubles nor silences it.
    EXPECT_NEAR (buffer.getSample (0, 10), dbGain (-6.0f), 1.0e-5);
}

TEST (VolumeAndPanPlugin, TreeChangesFromOutsideReachTheSound)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->state.setProperty ("volume", 1.0, nullptr);        // as an undo or a loaded edit would
    // Writing position 1.0 into the tree moves the fader itself, and the sound follows at +6 dB, a
    // gain of about 1.995.
    EXPECT_FLOAT_EQ (plugin->getSliderPos(), 1.0f);

    const auto gains = measureStereoGains (*plugin);
    EXPECT_NEAR (gains.left, dbGain (6.0f), 1.0e-5);
}

//==============================================================================
struct VelocityCase
{
    float faderDb;
    int velocityIn, velocityOut;
};

class ApplyToMidi : public ::testing::TestWithParam<VelocityCase> {};

TEST_P (ApplyToMidi, ScalesNoteVelocitiesByTheFaderGain)
{
    const auto c = GetParam();
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    // Velocities in byte 2 of the note-on and note-off are multiplied by the fader gain, rounded
    // and held within 0 to 127. The controller in the same buffer keeps its value byte.
    plugin->setVolumeDb (c.faderDb);
    plugin->setPan (-1.0f);                                      // pan plays no part
    plugin->setApplyToMidi (true);
    initialise (*plugin);

    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (10, 36, (juce::uint8) c.velocityIn), 0.0);
    midi.add (juce::MidiMessage::noteOff (10, 36, (juce::uint8) c.velocityIn), 100.0);
    midi.add (juce::MidiMessage::controllerEvent (10, 7, c.velocityIn), 200.0);
    processMidi (*plugin, midi);

    ASSERT_EQ (midi.size(), 3);
    EXPECT_EQ (midi.getRawData (0)[2], c.velocityOut);
    EXPECT_EQ (midi.getRawData (1)[2], c.velocityOut);
    EXPECT_EQ (midi.getRawData (2)[2], c.velocityIn);             // controllers keep their value
}

INSTANTIATE_TEST_SUITE_P (Table, ApplyToMidi, ::testing::Values (
    VelocityCase { 0.0f, 100, 100 },
    VelocityCase { -6.0f, 100, 50 },          // 100 x 0.5012 = 50.1
    VelocityCase { 6.0f, 50, 100 },           // 50 x 1.9953 = 99.8
    VelocityCase { 6.0f, 100, 127 },          // held at the top
    VelocityCase { -20.0f, 64, 6 },           // 6.4
    VelocityCase { -100.0f, 90, 0 }));

TEST (VolumeAndPanPlugin, VelocitiesPassUnchangedWhenApplyToMidiIsOff)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    plugin->setVolumeDb (-20.0f);
    initialise (*plugin);

    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    processMidi (*plugin, midi);
    // With apply-to-MIDI off, a -20 dB fader leaves the velocity at 100, where scaling would have
    // made it 10.
    EXPECT_EQ (midi.getRawData (0)[2], 100);
}

TEST (VolumeAndPanPlugin, ApplyToMidiChangesTheStateOnlyWhenTheValueDiffers)
{
    struct CountingListener : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            if (id == juce::Identifier ("applyToMidi"))
                ++changes;
        }

        int changes = 0;
    };

    auto plugin = makePlugin<VolumeAndPanPlugin>();
    CountingListener listener;
    plugin->state.addListener (&listener);

    // Setting false on a new plugin writes nothing: the property stays absent and the listener is
    // not called. Setting true twice calls it once, so the setter skips writing an equal value.
    plugin->setApplyToMidi (false);
    EXPECT_EQ (listener.changes, 0);
    EXPECT_FALSE (plugin->state.hasProperty ("applyToMidi"));

    plugin->setApplyToMidi (true);
    plugin->setApplyToMidi (true);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_TRUE ((bool) plugin->state["applyToMidi"]);

    plugin->setApplyToMidi (false);
    EXPECT_EQ (listener.changes, 2);
    EXPECT_FALSE (plugin->getApplyToMidi());

    plugin->state.removeListener (&listener);
}

TEST (VolumeAndPanPlugin, TypeAndMidiInput)
{
    auto plugin = makePlugin<VolumeAndPanPlugin>();
    EXPECT_EQ (plugin->getPluginType(), "volume");
    // The reported type and the xmlTypeName constant must both be "volume".
    EXPECT_EQ (juce::String (VolumeAndPanPlugin::xmlTypeName), "volume");
    EXPECT_TRUE (plugin->takesMidiInput());
    EXPECT_NE (plugin->getAutomatableParameterByID ("volume"), nullptr);
    EXPECT_NE (plugin->getAutomatableParameterByID ("pan"), nullptr);
}
