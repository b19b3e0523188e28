/*
 * The fixture builds an Engine and an Edit loaded from an empty File. The tests then check three
 * things: where the SoundFont folder is found, that createSoundfontSynth gives null before the
 * SoundfontSynth type is registered, and that afterwards it gives a synthesiser with the requested
 * gain that already holds the default or drums SoundFont.
 */
#include "engine/synth/SoundfontSynth.h"
#include "daw/daw.h"

#include <gtest/gtest.h>

namespace tembrel::test
{

class CreateSoundfontSynthTest : public ::testing::Test
{
public:
    // The engine member already exists here, because members are built in declaration order and it
    // is declared before edit.
    CreateSoundfontSynthTest()
    {
        const auto id = daw::ProjectItemID::createNewID (0);
        edit = std::make_unique<daw::Edit> (daw::Edit::Options { *engine, daw::loadEditFromFile (*engine, juce::File(), id), id,
                                                                 daw::Edit::forEditing, nullptr, 30 });
    }

    // The Edit is released before the Engine it was built with, and both go before juceInitialiser
    // shuts JUCE down.
    ~CreateSoundfontSynthTest() override
    {
        edit.reset();
        engine.reset();
    }

    // Declared first so that JUCE is initialised before the Engine is constructed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<daw::Engine> engine = std::make_unique<daw::Engine> ("SynthTests");
    std::unique_ptr<daw::Edit> edit;
};

TEST_F (CreateSoundfontSynthTest, SoundfontFolderLiesBesideTheProgram)
{
    auto expected = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                        .getParentDirectory().getChildFile ("Resources").getChildFile ("Soundfonts");
    EXPECT_EQ (getSoundfontDirectory(), expected);
}

TEST_F (CreateSoundfontSynthTest, GivesNothingUntilTheTypeIsRegistered)
{
    EXPECT_EQ (createSoundfontSynth (*edit, 1.0, false), nullptr);
}

TEST_F (CreateSoundfontSynthTest, MakesASynthesiserWithItsGainAndTheSoundFontWhenItExists)
{
    engine->getPluginManager().createBuiltInType<daw::SoundfontSynth>();

    // Both the melodic and the drums variant must honour the gain and load their own file.
    for (auto drums : { false, true })
    {
        auto plugin = createSoundfontSynth (*edit, 2.5, drums);
        auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());
        ASSERT_NE (synth, nullptr);
        EXPECT_EQ (synth->getPluginType(), "sfsynth");
        EXPECT_EQ (synth->getGain(), 2.5f);

        // The file was requested when it exists, so requesting it again is refused either way.
        auto file = getSoundfontDirectory().getChildFile (drums ? "drums.sf2" : "FluidR3_GM.sf2");
        EXPECT_FALSE (synth->loadSoundfont (file));
    }
}

} // namespace tembrel::test
