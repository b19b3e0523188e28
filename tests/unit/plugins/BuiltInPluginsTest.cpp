/*
 * Checks that the engine's plugin manager builds every built-in type from a state tree that holds
 * only its type string. Each TypeCase row gives that string, the expected display name, whether
 * the plugin takes MIDI input and is a synth, and an isA<T> predicate that checks the concrete
 * class. The fixture sets up JUCE's GUI support and an Engine for each case. The test then builds
 * a PLUGIN tree, asks createPlugin for a plugin and compares it field by field against the row.
 */
#include "daw/engine/Engine.h"
#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/ChorusPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/FreezePointPlugin.h"
#include "daw/plugins/InsertPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/plugins/PatchBayPlugin.h"
#include "daw/plugins/PhaserPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"
#include "daw/plugins/SamplerPlugin.h"
#include "daw/plugins/TextPlugin.h"

#include <functional>

#include <gtest/gtest.h>

using namespace daw;

namespace
{

struct TypeCase
{
    const char* type;
    const char* name;
    bool takesMidi;
    bool isSynth;
    // Built by isA<T> below, so each row names its class once.
    std::function<bool (Plugin*)> isRightClass;
};

// Lets gtest print a case by its type string.
void PrintTo (const TypeCase& c, std::ostream* os)   { *os << c.type; }

template <class T>
std::function<bool (Plugin*)> isA()
{
    // A pointer dynamic_cast gives null on a mismatch rather than throwing, so the predicate is a
    // plain check of the runtime class.
    return [] (Plugin* p) { return dynamic_cast<T*> (p) != nullptr; };
}

} // namespace

class BuiltInPluginTypes : public ::testing::TestWithParam<TypeCase>
{
protected:
    // Declared before the engine so JUCE is set up before the Engine is built and torn down after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Engine engine { "PluginTests" };
};

TEST_P (BuiltInPluginTypes, TheEngineBuildsEachTypeByName)
{
    const auto c = GetParam();
    auto& manager = engine.getPluginManager();
    // ASSERT rather than EXPECT, because there is nothing to create for an unregistered type.
    ASSERT_TRUE (manager.isTypeRegistered (c.type));

    PluginCreationInfo info;
    info.state = juce::ValueTree ("PLUGIN");
    info.state.setProperty ("type", c.type, nullptr);

    auto plugin = manager.createPlugin (info);
    // ASSERT, because every check below dereferences the plugin.
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (c.isRightClass (plugin.get()));
    EXPECT_EQ (plugin->getPluginType(), c.type);
    EXPECT_EQ (plugin->getName(), c.name);
    EXPECT_EQ (plugin->takesMidiInput(), c.takesMidi);
    EXPECT_EQ (plugin->isSynth(), c.isSynth);
    // ValueTree's == tests whether both refer to the same shared tree, not whether their contents
    // match, so this fails if the plugin keeps a copy.
    EXPECT_TRUE (plugin->state == info.state);        // the plugin works on the edit's own tree
}

// Test names are type0, type1 and so on by row position, so inserting a row renames every row
// after it.
INSTANTIATE_TEST_SUITE_P (Table, BuiltInPluginTypes, ::testing::Values (
    TypeCase { "volume", "Volume and Pan", true, false, isA<VolumeAndPanPlugin>() },
    TypeCase { "level", "Level Meter", true, false, isA<LevelMeterPlugin>() },
    TypeCase { "reverb", "Reverb", false, false, isA<ReverbPlugin>() },
    TypeCase { "4bandEq", "4-Band Equaliser", false, false, isA<EqualiserPlugin>() },
    TypeCase { "compressor", "Compressor/Limiter", false, false, isA<CompressorPlugin>() },
    TypeCase { "delay", "Delay", false, false, isA<DelayPlugin>() },
    TypeCase { "chorus", "Chorus", false, false, isA<ChorusPlugin>() },
    TypeCase { "phaser", "Phaser", false, false, isA<PhaserPlugin>() },
    TypeCase { "pitchShifter", "Pitch Shifter", true, false, isA<PitchShiftPlugin>() },
    TypeCase { "lowpass", "Low/High-Pass Filter", false, false, isA<LowPassPlugin>() },
    TypeCase { "midiModifier", "MIDI Modifier", true, false, isA<MidiModifierPlugin>() },
    TypeCase { "midipatchbay", "MIDI Patch Bay", true, false, isA<MidiPatchBayPlugin>() },
    TypeCase { "patchbay", "Patch Bay", false, false, isA<PatchBayPlugin>() },
    TypeCase { "auxsend", "Send: Bus 1", false, false, isA<AuxSendPlugin>() },
    TypeCase { "auxreturn", "Return: Bus 1", false, false, isA<AuxReturnPlugin>() },
    TypeCase { "text", "Text", false, false, isA<TextPlugin>() },
    TypeCase { "freezePoint", "Freeze Point", false, false, isA<FreezePointPlugin>() },
    TypeCase { "sampler", "Sampler", true, true, isA<SamplerPlugin>() },
    TypeCase { "4osc", "4OSC", true, true, isA<FourOscPlugin>() },
    TypeCase { "insert", "Insert", false, false, isA<InsertPlugin>() }),
    [] (const auto& info) { return std::string ("type") + std::to_string (info.index); });
