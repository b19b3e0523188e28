#include "daw/engine/Engine.h"
#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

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
    std::function<bool (Plugin*)> isRightClass;
};

void PrintTo (const TypeCase& c, std::ostream* os)   { *os << c.type; }

template <class T>
std::function<bool (Plugin*)> isA()
{
    return [] (Plugin* p) { return dynamic_cast<T*> (p) != nullptr; };
}

} // namespace

class BuiltInPluginTypes : public ::testing::TestWithParam<TypeCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Engine engine { "PluginTests" };
};

TEST_P (BuiltInPluginTypes, TheEngineBuildsEachTypeByName)
{
    const auto c = GetParam();
    auto& manager = engine.getPluginManager();
    ASSERT_TRUE (manager.isTypeRegistered (c.type));

    PluginCreationInfo info;
    info.state = juce::ValueTree ("PLUGIN");
    info.state.setProperty ("type", c.type, nullptr);

    auto plugin = manager.createPlugin (info);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (c.isRightClass (plugin.get()));
    EXPECT_EQ (plugin->getPluginType(), c.type);
    EXPECT_EQ (plugin->getName(), c.name);
    EXPECT_EQ (plugin->takesMidiInput(), c.takesMidi);
    EXPECT_FALSE (plugin->isSynth());
    EXPECT_TRUE (plugin->state == info.state);        // the plugin works on the edit's own tree
}

INSTANTIATE_TEST_SUITE_P (Table, BuiltInPluginTypes, ::testing::Values (
    TypeCase { "volume", "Volume and Pan", true, isA<VolumeAndPanPlugin>() },
    TypeCase { "level", "Level Meter", true, isA<LevelMeterPlugin>() },
    TypeCase { "reverb", "Reverb", false, isA<ReverbPlugin>() },
    TypeCase { "4bandEq", "4-Band Equaliser", false, isA<EqualiserPlugin>() },
    TypeCase { "compressor", "Compressor/Limiter", false, isA<CompressorPlugin>() }),
    [] (const auto& info) { return std::string ("type") + std::to_string (info.index); });
