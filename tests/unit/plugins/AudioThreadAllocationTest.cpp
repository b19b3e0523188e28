/*
 * Checks that every built-in plugin renders and resets without touching the heap. For each case
 * the plugin is created and initialised. It then runs four rounds: its settings and parameters
 * change outside the counted region, then two blocks and a reset run inside a
 * ScopedAllocationCounter whose count must stay zero. The first block is silence with no MIDI and
 * the second is noise with a note-on. AllocationCase gives each case a factory and an optional
 * per-round settings change, and the instantiation lists one row per plugin. Two further tests
 * confirm that the counter itself sees allocations and locks.
 */
#include "PluginTestSupport.h"
#include "support/AllocationCounter.h"

#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/plugins/AuxBusBuffers.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/ChorusPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/plugins/PatchBayPlugin.h"
#include "daw/plugins/PhaserPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"
#include "daw/plugins/SamplerPlugin.h"

#include <functional>

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;
using tembrel::test::ScopedAllocationCounter;

namespace
{

// The name also becomes the generated test name, so each must be unique and made only of letters,
// digits and underscores.
struct AllocationCase
{
    const char* name;
    std::function<BuiltInPlugin::Ptr()> create;
    // Empty for plugins whose settings are all automatable parameters; the test checks it before
    // calling.
    std::function<void (BuiltInPlugin&, int round)> changeSettings = {};
};

// Turns makePlugin's typed pointer into the common BuiltInPlugin::Ptr the table stores.
template <class T>
BuiltInPlugin::Ptr make()    { return BuiltInPlugin::Ptr (makePlugin<T>().get()); }

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo (const AllocationCase& c, std::ostream* os)   { *os << c.name; }

/** Moves every parameter somewhere else in its range, as a user turning knobs between blocks. */
void moveAllParameters (BuiltInPlugin& plugin, float proportion)
{
    // Maps the proportion linearly onto each range: 0.4 on a range from -10 to 30 gives -10 + 0.4
    // × 40 = 6. sendNotification makes listeners react as they would to a change from the user
    // interface.
    for (auto* p : plugin.getAutomatableParameters())
        p->setParameter (p->getValueRange().getStart() + proportion * p->getValueRange().getLength(),
                         juce::sendNotification);
}

} // namespace

class AudioThreadAllocations : public ::testing::TestWithParam<AllocationCase> {};

TEST_P (AudioThreadAllocations, RenderingBlocksNeverAllocates)
{
    auto plugin = GetParam().create();
    // Turns on applyToMidi so that plugins which read it also take their MIDI path during the
    // counted blocks.
    plugin->state.setProperty ("applyToMidi", true, nullptr);
    initialise (*plugin);

    // All buffers and the MIDI list are built here, before any counter exists, so their own
    // allocations are not counted.
    auto audio = makeNoise (2, testBlockSize, 0.8f);
    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);

    // Silence first, so that plugins that skip silent input start from that state.
    auto silence = makeConstant (2, testBlockSize, 0.0f);

    // Send and return plugins need buses. They are prepared here so their storage exists before
    // the first counted block.
    AuxBusBuffers buses;
    buses.prepare (testBlockSize);

    // Each block gets a fresh context, as a render graph would give it. Clearing the buses happens
    // inside the counted region, so clear must not allocate either.
    auto runBlock = [&] (juce::AudioBuffer<float>& buffer, MidiMessageArray* blockMidi)
    {
        PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = testBlockSize;
        rc.bufferForMidiMessages = blockMidi;
        rc.auxBuses = &buses;
        buses.clear (testBlockSize);
        plugin->applyToBuffer (rc);
    };

    // Four rounds visit settings that depend on round parity (filter mode, patch bay direction) in
    // both states, and round 0 catches allocations made lazily on the first block.
    for (int round = 0; round < 4; ++round)
    {
        // Settings kept as text or child trees change too, as their owners' setters would.
        if (GetParam().changeSettings)
            GetParam().changeSettings (*plugin, round);

        moveAllParameters (*plugin, 0.2f + 0.2f * (float) round);

        // The counter starts after the settings change, so setters may allocate; only rendering
        // and reset are held to zero.
        ScopedAllocationCounter counter;
        runBlock (silence, nullptr);
        runBlock (audio, &midi);
        // Reset is counted as well, since it runs alongside rendering.
        plugin->reset();
        EXPECT_EQ (counter.getNumAllocations(), 0) << "round " << round;
    }

    // Called once, after all rounds, so the whole test runs on one initialisation.
    plugin->deinitialise();
}

INSTANTIATE_TEST_SUITE_P (BuiltIns, AudioThreadAllocations, ::testing::Values (
    AllocationCase { "volume",     [] { return BuiltInPlugin::Ptr (makePlugin<VolumeAndPanPlugin>().get()); } },
    AllocationCase { "level",      [] { return BuiltInPlugin::Ptr (makePlugin<LevelMeterPlugin>().get()); } },
    AllocationCase { "reverb",     [] { return BuiltInPlugin::Ptr (makePlugin<ReverbPlugin>().get()); } },
    AllocationCase { "4bandEq",    [] { return BuiltInPlugin::Ptr (makePlugin<EqualiserPlugin>().get()); } },
    AllocationCase { "compressor", [] { return BuiltInPlugin::Ptr (makePlugin<CompressorPlugin>().get()); } },
    AllocationCase { "delay",        make<DelayPlugin> },
    AllocationCase { "chorus",       make<ChorusPlugin> },
    AllocationCase { "phaser",       make<PhaserPlugin> },
    AllocationCase { "lowpass",      make<LowPassPlugin>, [] (BuiltInPlugin& p, int round)
                     { p.state.setProperty ("mode", round % 2 == 0 ? "highpass" : "lowpass", nullptr); } },
    AllocationCase { "pitchShifter", make<PitchShiftPlugin> },
    AllocationCase { "midiModifier", make<MidiModifierPlugin> },
    AllocationCase { "midipatchbay", make<MidiPatchBayPlugin>, [] (BuiltInPlugin& p, int round)
                     { dynamic_cast<MidiPatchBayPlugin&> (p).setMapping (1, round + 2); } },
    AllocationCase { "patchbay",     make<PatchBayPlugin>, [] (BuiltInPlugin& p, int round)
                     { dynamic_cast<PatchBayPlugin&> (p).makeConnection (round % 2, 1 - round % 2, -3.0f); } },
    AllocationCase { "auxsend",      make<AuxSendPlugin> },
    AllocationCase { "auxreturn",    make<AuxReturnPlugin> },
    AllocationCase { "sampler",      make<SamplerPlugin>, [] (BuiltInPlugin& p, int round)
                     {
                         // The sound is loaded only in round 0, before that round's counter
                         // exists, so loading may allocate while playing it in every round may
                         // not.
                         if (round == 0)
                             dynamic_cast<SamplerPlugin&> (p).addSound (juce::File ("/usr/share/sounds/alsa/Front_Center.wav"), "voice", 60, 0, 127);
                     } },
    AllocationCase { "4osc",         make<FourOscPlugin> }),
    [] (const auto& info) { return std::string (info.param.name); });

// Covers both routes into the counter: malloc reached from statically linked JUCE code through the
// link-time wrappers, and operator new. The check is at least 2 rather than exactly 2 because
// either construction may allocate more than once.
TEST (AllocationCounter, SeesAnAllocation)
{
    ScopedAllocationCounter counter;
    juce::MemoryBlock block (100);                       // malloc inside the JUCE library
    auto text = std::make_unique<std::string> (64, 'x'); // operator new
    EXPECT_GE (counter.getNumAllocations(), 2);
    // Uses both objects so they cannot be dropped unused: 100 + 64 = 164.
    EXPECT_EQ (block.getSize() + text->size(), 164u);
}

// Both the blocking lock and the try-lock must be counted, which gives 2.
TEST (AllocationCounter, SeesALock)
{
    juce::CriticalSection section;
    ScopedAllocationCounter counter;
    { const juce::ScopedLock sl (section); }
    { const juce::ScopedTryLock stl (section); }
    EXPECT_EQ (counter.getNumLocks(), 2);
}
