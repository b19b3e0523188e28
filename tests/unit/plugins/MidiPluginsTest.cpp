/*
 * Tests three MIDI plugins. A modifier transposes notes and scales velocities, and a pitch shifter
 * moves notes by a rounded number of semitones. A patch bay remaps channels from a text list of
 * sixteen numbers. run passes messages through one block and returns what comes out, so dropped
 * messages show up as a shorter list.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

// All messages are stamped at time 0 and processed as one MIDI-only block. The output is read back
// in array order.
std::vector<juce::MidiMessage> run (Plugin& p, const std::vector<juce::MidiMessage>& in)
{
    MidiMessageArray midi;

    for (auto& m : in)
        midi.add (m, 0.0);

    processMidi (p, midi);

    std::vector<juce::MidiMessage> out;

    for (int i = 0; i < midi.size(); ++i)
        out.push_back (midi.toMidiMessage (i));

    return out;
}

} // namespace

struct ModifierCase
{
    float semitones, velocityPercent;
    int inNote, inVelocity;
    int outNote, outVelocity;     // outNote -1: removed
};

class MidiModifier : public ::testing::TestWithParam<ModifierCase> {};

TEST_P (MidiModifier, TransposesNotesAndScalesVelocities)
{
    const auto c = GetParam();
    auto modifier = makePlugin<MidiModifierPlugin>();
    modifier->semitonesUp->setParameter (c.semitones, juce::sendNotification);
    modifier->velocity->setParameter (c.velocityPercent, juce::sendNotification);

    const auto out = run (*modifier, { juce::MidiMessage::noteOn (2, c.inNote, (juce::uint8) c.inVelocity),
                                       juce::MidiMessage::noteOff (2, c.inNote),
                                       juce::MidiMessage::controllerEvent (2, 7, 100) });

    // A dropped note loses both its note-on and its note-off, leaving only the controller.
    if (c.outNote < 0)
    {
        ASSERT_EQ (out.size(), 1u);
        EXPECT_TRUE (out[0].isController());
        return;
    }

    ASSERT_EQ (out.size(), 3u);
    EXPECT_TRUE (out[0].isNoteOn());
    EXPECT_EQ (out[0].getNoteNumber(), c.outNote);
    EXPECT_EQ (out[0].getVelocity(), c.outVelocity);
    EXPECT_EQ (out[0].getChannel(), 2);
    EXPECT_TRUE (out[1].isNoteOff());
    EXPECT_EQ (out[1].getNoteNumber(), c.outNote);
    EXPECT_EQ (out[2].getControllerValue(), 100);
}

// Transposition is rounded to whole semitones, so -12.4 gives -12. Velocity is scaled by the
// percentage and clamped to 1..127: 100 at 50% gives 50, and at 200% gives 127. At 0% it gives 1,
// so the note-on is not read as a note-off. 120 + 10 = 130 is past 127, so that note is dropped.
INSTANTIATE_TEST_SUITE_P (Table, MidiModifier, ::testing::Values (
    ModifierCase { 0.0f, 100.0f, 60, 100, 60, 100 },      // defaults change nothing
    ModifierCase { 7.0f, 100.0f, 60, 100, 67, 100 },
    ModifierCase { -12.4f, 100.0f, 60, 90, 48, 90 },      // rounded
    ModifierCase { 2.0f, 50.0f, 60, 100, 62, 50 },
    ModifierCase { 0.0f, 200.0f, 60, 100, 60, 127 },      // held to 127
    ModifierCase { 0.0f, 0.0f, 60, 100, 60, 1 },          // a note stays a note
    ModifierCase { 10.0f, 100.0f, 120, 100, -1, 0 }));    // pushed past 127: dropped

TEST (PitchShiftPlugin, MovesMidiNotesByTheRoundedShift)
{
    auto shifter = makePlugin<PitchShiftPlugin>();
    // 4.6 semitones round to 5, so note 60 becomes 65.
    shifter->semitonesUp->setParameter (4.6f, juce::sendNotification);
    const auto out = run (*shifter, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].getNoteNumber(), 65);
}

struct PatchBayCase
{
    const char* mappings;
    int inChannel, outChannel;   // outChannel 0: blocked
};

class MidiPatchBay : public ::testing::TestWithParam<PatchBayCase> {};

TEST_P (MidiPatchBay, MovesChannels)
{
    const auto c = GetParam();
    auto bay = makePlugin<MidiPatchBayPlugin>();
    // Entry n in the list is the target channel for input channel n, and 0 blocks that channel.
    bay->state.setProperty ("mappings", c.mappings, nullptr);

    const auto out = run (*bay, { juce::MidiMessage::noteOn (c.inChannel, 64, (juce::uint8) 90),
                                  juce::MidiMessage::pitchWheel (c.inChannel, 1000),
                                  juce::MidiMessage::midiClock() });

    if (c.outChannel == 0)
    {
        ASSERT_EQ (out.size(), 1u);         // system messages always pass
        EXPECT_TRUE (out[0].isMidiClock());
        return;
    }

    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].getChannel(), c.outChannel);
    EXPECT_EQ (out[0].getNoteNumber(), 64);
    EXPECT_EQ (out[1].getChannel(), c.outChannel);
    EXPECT_EQ (out[1].getPitchWheelValue(), 1000);
    EXPECT_TRUE (out[2].isMidiClock());
}

// An empty list maps each channel to itself. In the remapped rows, channel 1 goes to 3, channel 10
// to 16, and channel 16 to 1. x at entry 3 and 99 at entry 4 leave channels 3 and 4 where they
// are.
INSTANTIATE_TEST_SUITE_P (Table, MidiPatchBay, ::testing::Values (
    PatchBayCase { "", 5, 5 },                                              // new plugin: identity
    PatchBayCase { "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 16, 16 },
    PatchBayCase { "3 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 1, 3 },
    PatchBayCase { "1 2 3 4 5 6 7 8 9 16 11 12 13 14 15 1", 10, 16 },
    PatchBayCase { "1 2 3 4 5 6 7 8 9 16 11 12 13 14 15 1", 16, 1 },
    PatchBayCase { "0 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 1, 0 },      // blocked
    PatchBayCase { "1 2 x 99 -4", 3, 3 },                                   // unreadable numbers keep their channel
    PatchBayCase { "1 2 x 99 -4", 4, 4 }));

TEST (MidiPatchBay, SetMappingWritesTheText)
{
    auto bay = makePlugin<MidiPatchBayPlugin>();
    bay->setMapping (2, 9);
    bay->setMapping (16, 0);
    bay->setMapping (17, 3);   // ignored
    // Each setMapping rewrites all sixteen entries of the text. Channel 2 becomes 9 and channel 16
    // becomes 0, while channel 17 is outside 1..16 and changes nothing.
    EXPECT_EQ (bay->state["mappings"].toString(), "1 9 3 4 5 6 7 8 9 10 11 12 13 14 15 0");
    EXPECT_EQ (bay->getMapping (2), 9);
    EXPECT_EQ (bay->getMapping (16), 0);
}
