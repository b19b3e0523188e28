/*
 * Tests plugins that move or pass sound rather than shape it: a patch bay that routes input
 * channels to outputs with per-connection gain, an aux send and return pair, an insert and two
 * note plugins. Patch bay cases are table-driven. Each WiringCase rewires a fresh bay, and the
 * expected output is built by summing the input channels with the case's four gains. The send and
 * return plugins meet only through a shared AuxBusBuffers. They are run directly through
 * applyToBuffer with a render context that points at the buses, and the buses are cleared before
 * each block.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/AuxBusBuffers.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/FreezePointPlugin.h"
#include "daw/plugins/InsertPlugin.h"
#include "daw/plugins/PatchBayPlugin.h"
#include "daw/plugins/TextPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

juce::AudioBuffer<float> twoTones()
{
    // Each side gets its own frequency and level (300 Hz at 0.5 on the left, 700 Hz at 0.25 on the
    // right), so a swap or a mix shows up sample by sample instead of matching by chance.
    auto b = makeSine (2, 4800, 300.0, 0.5f);
    auto right = makeSine (1, 4800, 700.0, 0.25f);
    b.copyFrom (1, 0, right, 0, 0, 4800);
    return b;
}

} // namespace

struct WiringCase
{
    const char* name;
    std::function<void (PatchBayPlugin&)> wire;
    // Linear gain from each input channel into each output channel; for example, leftFrom1 is how
    // much of input channel 1 lands in output channel 0, so 1, 0, 0, 1 is straight stereo.
    double leftFrom0, leftFrom1, rightFrom0, rightFrom1;   // gains
};

// Lets gtest name a case by its label in test names and failure messages instead of printing its
// raw bytes.
void PrintTo (const WiringCase& c, std::ostream* os)   { *os << c.name; }

class PatchBayWiring : public ::testing::TestWithParam<WiringCase> {};

TEST_P (PatchBayWiring, MovesChannels)
{
    const auto c = GetParam();
    PluginCreationInfo info = makeCreationInfo();
    auto bay = juce::ReferenceCountedObjectPtr<PatchBayPlugin> (new PatchBayPlugin (info));
    c.wire (*bay);
    initialise (*bay);

    const auto input = twoTones();
    auto buffer = input;
    process (*bay, buffer);

    juce::AudioBuffer<float> expected (2, 4800);
    expected.clear();
    expected.addFrom (0, 0, input, 0, 0, 4800, (float) c.leftFrom0);
    expected.addFrom (0, 0, input, 1, 0, 4800, (float) c.leftFrom1);
    expected.addFrom (1, 0, input, 0, 0, 4800, (float) c.rightFrom0);
    expected.addFrom (1, 0, input, 1, 0, 4800, (float) c.rightFrom1);

    // Every seventh sample is compared, which spreads the checks across the whole 4800-sample
    // block on both channels.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; i += 7)
            ASSERT_NEAR (buffer.getSample (ch, i), expected.getSample (ch, i), 1.0e-5f) << "channel " << ch << " sample " << i;
}

// The -6 dB case expects 0.501187, which is 10^(-6/20). "rightUnwiredIsSilent" breaks only the 1
// to 1 connection and keeps the default 0 to 0, so the left passes while the right goes silent.
INSTANTIATE_TEST_SUITE_P (Table, PatchBayWiring, ::testing::Values (
    WiringCase { "newPluginPassesStereo", [] (PatchBayPlugin&) {}, 1, 0, 0, 1 },
    WiringCase { "swapped", [] (PatchBayPlugin& p) { p.clearConnections(); p.makeConnection (0, 1); p.makeConnection (1, 0); }, 0, 1, 1, 0 },
    WiringCase { "leftToBothAtMinus6", [] (PatchBayPlugin& p)
                 { p.clearConnections(); p.makeConnection (0, 0, -6.0f); p.makeConnection (0, 1, -6.0f); }, 0.501187, 0, 0.501187, 0 },
    WiringCase { "rightUnwiredIsSilent", [] (PatchBayPlugin& p) { p.breakConnection (1, 1); }, 1, 0, 0, 0 },
    WiringCase { "mixedToLeft", [] (PatchBayPlugin& p) { p.clearConnections(); p.makeConnection (0, 0); p.makeConnection (1, 0); }, 1, 1, 0, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PatchBayPlugin, RefusesChannelsOutOfRangeAndReadsSavedConnections)
{
    auto bay = makePlugin<PatchBayPlugin>();
    // Channel indices outside 0 to maxChannels - 1 are refused and add nothing, so the new bay
    // still holds only its two default connections as state children.
    EXPECT_FALSE (bay->makeConnection (-1, 0));
    EXPECT_FALSE (bay->makeConnection (0, PatchBayPlugin::maxChannels));
    EXPECT_EQ (bay->state.getNumChildren(), 2);

    // A saved plugin keeps exactly the connections it had, even none.
    PluginCreationInfo info = makeCreationInfo();
    // With isNewPlugin false the bay gets no default connections, so with no children it outputs
    // silence on every channel.
    info.isNewPlugin = false;
    juce::ReferenceCountedObjectPtr<PatchBayPlugin> loaded (new PatchBayPlugin (info));
    EXPECT_EQ (loaded->state.getNumChildren(), 0);
    initialise (*loaded);
    auto buffer = twoTones();
    process (*loaded, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 4800), 0.0f);
}

TEST (AuxPlugins, SendAtMinus6dBReachesItsBusOnlyAndLeavesTheTrackAlone)
{
    AuxBusBuffers buses;
    buses.prepare (testBlockSize);

    auto send = makePlugin<AuxSendPlugin>();
    send->setBusNumber (3);
    // The gain is set and read in decibels, and must round-trip within 1e-4 dB.
    send->setGainDb (-6.0f);
    EXPECT_NEAR (send->getGainDb(), -6.0f, 1.0e-4f);

    auto ret = makePlugin<AuxReturnPlugin>();
    ret->setBusNumber (3);
    auto otherBus = makePlugin<AuxReturnPlugin>();
    otherBus->setBusNumber (4);

    auto source = makeSine (2, testBlockSize, 480.0, 0.5f);
    const auto original = source;
    juce::AudioBuffer<float> returned (2, testBlockSize), elsewhere (2, testBlockSize);
    returned.clear();
    elsewhere.clear();

    auto run = [&] (Plugin& p, juce::AudioBuffer<float>& b)
    {
        PluginRenderContext rc;
        rc.destBuffer = &b;
        rc.bufferNumSamples = testBlockSize;
        rc.auxBuses = &buses;
        p.applyToBuffer (rc);
    };

    buses.clear (testBlockSize);
    // Order matters within a block: the send must write into bus 3 before the returns read it, and
    // each return writes into its own cleared buffer.
    run (*send, source);
    run (*ret, returned);
    run (*otherBus, elsewhere);

    // The send leaves its track buffer untouched, the bus 3 return hears the source 6 dB down, and
    // the bus 4 return hears nothing.
    EXPECT_TRUE (buffersEqual (source, original));
    EXPECT_NEAR (gainToDb (rmsLevel (returned, 0, 0, testBlockSize) / rmsLevel (original, 0, 0, testBlockSize)), -6.0, 0.01);
    EXPECT_EQ (elsewhere.getMagnitude (0, testBlockSize), 0.0f);

    // Next block: the bus starts empty again.
    buses.clear (testBlockSize);
    returned.clear();
    run (*ret, returned);
    // Clearing the buses drops what the send wrote, so a return with no send in the block yields
    // silence.
    EXPECT_EQ (returned.getMagnitude (0, testBlockSize), 0.0f);
}

TEST (InsertPlugin, ReturnIsSilentWithNothingWired)
{
    auto insert = makePlugin<InsertPlugin>();
    initialise (*insert);
    auto buffer = makeSine (2, 4800, 440.0, 0.5f);
    process (*insert, buffer);
    // With nothing wired, the insert's return brings back nothing, so the track's sine is replaced
    // by silence rather than passed through.
    EXPECT_EQ (buffer.getMagnitude (0, 4800), 0.0f);
}

TEST (NotePlugins, TextAndFreezePointPassEverythingUnchanged)
{
    auto text = makePlugin<TextPlugin>();
    // setTitle sets the name the plugin reports, while the body is checked only through the state
    // property "body".
    text->setTitle ("Verse");
    text->setBody ("Double the bass here");
    EXPECT_EQ (text->getName(), "Verse");
    EXPECT_EQ (text->state["body"].toString(), "Double the bass here");

    auto freeze = makePlugin<FreezePointPlugin>();

    for (Plugin* p : { (Plugin*) text.get(), (Plugin*) freeze.get() })
    {
        initialise (*p);
        auto buffer = makeNoise (2, 4800, 0.5f);
        const auto original = buffer;
        MidiMessageArray midi;
        midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        // Both plugins get noise and one note-on. Each must leave the audio sample for sample
        // equal and keep the single MIDI message.
        processMidi (*p, midi, &buffer);
        EXPECT_TRUE (buffersEqual (buffer, original)) << p->getPluginType();
        EXPECT_EQ (midi.size(), 1) << p->getPluginType();
    }
}
