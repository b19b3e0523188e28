#include "PluginTestSupport.h"
#include "support/AllocationCounter.h"

#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

#include <functional>

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;
using tembrel::test::ScopedAllocationCounter;

namespace
{

struct AllocationCase
{
    const char* name;
    std::function<BuiltInPlugin::Ptr()> create;
};

void PrintTo (const AllocationCase& c, std::ostream* os)   { *os << c.name; }

/** Moves every parameter somewhere else in its range, as a user turning knobs between blocks. */
void moveAllParameters (BuiltInPlugin& plugin, float proportion)
{
    for (auto* p : plugin.getAutomatableParameters())
        p->setParameter (p->getValueRange().getStart() + proportion * p->getValueRange().getLength(),
                         juce::sendNotification);
}

} // namespace

class AudioThreadAllocations : public ::testing::TestWithParam<AllocationCase> {};

TEST_P (AudioThreadAllocations, RenderingBlocksNeverAllocates)
{
    auto plugin = GetParam().create();
    plugin->state.setProperty ("applyToMidi", true, nullptr);
    initialise (*plugin);

    auto audio = makeNoise (2, testBlockSize, 0.8f);
    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);

    // Silence first, so that plugins that skip silent input start from that state.
    auto silence = makeConstant (2, testBlockSize, 0.0f);

    for (int round = 0; round < 4; ++round)
    {
        moveAllParameters (*plugin, 0.2f + 0.2f * (float) round);

        ScopedAllocationCounter counter;
        process (*plugin, silence);
        processMidi (*plugin, midi, &audio);
        plugin->reset();
        EXPECT_EQ (counter.getNumAllocations(), 0) << "round " << round;
    }

    plugin->deinitialise();
}

INSTANTIATE_TEST_SUITE_P (BuiltIns, AudioThreadAllocations, ::testing::Values (
    AllocationCase { "volume",     [] { return BuiltInPlugin::Ptr (makePlugin<VolumeAndPanPlugin>().get()); } },
    AllocationCase { "level",      [] { return BuiltInPlugin::Ptr (makePlugin<LevelMeterPlugin>().get()); } },
    AllocationCase { "reverb",     [] { return BuiltInPlugin::Ptr (makePlugin<ReverbPlugin>().get()); } },
    AllocationCase { "4bandEq",    [] { return BuiltInPlugin::Ptr (makePlugin<EqualiserPlugin>().get()); } },
    AllocationCase { "compressor", [] { return BuiltInPlugin::Ptr (makePlugin<CompressorPlugin>().get()); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (AllocationCounter, SeesAnAllocation)
{
    ScopedAllocationCounter counter;
    juce::MemoryBlock block (100);                       // malloc inside the JUCE library
    auto text = std::make_unique<std::string> (64, 'x'); // operator new
    EXPECT_GE (counter.getNumAllocations(), 2);
    EXPECT_EQ (block.getSize() + text->size(), 164u);
}
