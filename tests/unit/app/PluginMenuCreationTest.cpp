/*
 * Drives createPluginFromMenu with choosers that act as a user picking from the popup menu, and
 * checks what each choice creates in an edit. A chooser receives the built menu and returns an
 * item id, with 0 meaning dismissed. The fixture owns a GUI initialiser, an engine with the
 * SoundFont synthesiser type registered, and one edit. The choices cover every built-in item,
 * known external plugins that can or cannot be loaded, and new or existing rack types.
 */
#include "app/views/PluginMenu.h"
#include "engine/synth/SoundfontSynth.h"
#include "daw/plugins/RackInstance.h"
#include "support/MenuPaths.h"

#include <gtest/gtest.h>

namespace
{
    /** An engine with the synthesiser type registered, as the application has it, and one edit. */
    struct MenuEditFixture : public ::testing::Test
    {
        // The synthesiser type is registered before the edit is made, as the application does. The
        // edit is built through loadEditFromFile with an empty File and a newly created item id.
        MenuEditFixture()
        {
            engine->getPluginManager().createBuiltInType<daw::SoundfontSynth>();
            const auto id = daw::ProjectItemID::createNewID (0);
            edit = std::make_unique<daw::Edit> (daw::Edit::Options { *engine, daw::loadEditFromFile (*engine, juce::File(), id), id,
                                                                     daw::Edit::forEditing, nullptr, 30 });
        }

        // The edit was made from *engine, so it is released before the engine.
        ~MenuEditFixture() override
        {
            edit.reset();
            engine.reset();
        }

        /** A chooser that picks the item shown under this path ("Group/Item"), remembering the menu. */
        PluginMenuChooser choose (const juce::String& path)
        {
            // path is captured by value because the lambda outlives this call. this is captured so
            // each shown menu is counted on the fixture.
            return [this, path] (juce::PopupMenu& menu)
            {
                ++numMenusShown;
                return findMenuItemId (menu, path);
            };
        }

        /** Adds an LV2 plugin to the engine's known plugins, as a scan would. */
        juce::PluginDescription addKnownPlugin (const juce::String& name, const juce::String& maker, const juce::String& uri)
        {
            // Only name, maker, format and identifier are set. The description goes straight into
            // knownPluginList without a scan, so the identifier need not name an installed plugin.
            juce::PluginDescription d;
            d.name = name;
            d.manufacturerName = maker;
            d.pluginFormatName = "LV2";
            d.fileOrIdentifier = uri;
            engine->getPluginManager().knownPluginList.addType (d);
            return d;
        }

        // Declared first, so it is constructed before the engine and destroyed after everything
        // else.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<daw::Engine> engine = std::make_unique<daw::Engine> ("PluginMenuTests");
        std::unique_ptr<daw::Edit> edit;
        int numMenusShown = 0;
    };

    struct Choice { const char* path; const char* type; };

    // Maps each built-in item's menu path to the plugin type it must create. Two item names,
    // Compressor/Limiter and Low/High-Pass Filter, contain a '/' themselves.
    const Choice builtInChoices[] = {
        { "Tembrel/SoundfontSynth", "sfsynth" },
        { "Builtin Plugins/Volume and Pan", "volume" },
        { "Builtin Plugins/Level Meter", "level" },
        { "Builtin Plugins/4-Band Equaliser", "4bandEq" },
        { "Builtin Plugins/Reverb", "reverb" },
        { "Builtin Plugins/Delay", "delay" },
        { "Builtin Plugins/Chorus", "chorus" },
        { "Builtin Plugins/Phaser", "phaser" },
        { "Builtin Plugins/Compressor/Limiter", "compressor" },
        { "Builtin Plugins/Pitch Shifter", "pitchShifter" },
        { "Builtin Plugins/Low/High-Pass Filter", "lowpass" },
        { "Builtin Plugins/MIDI Modifier", "midiModifier" },
        { "Builtin Plugins/MIDI Patch Bay", "midipatchbay" },
        { "Builtin Plugins/Patch Bay", "patchbay" },
        { "Builtin Plugins/Aux Send", "auxsend" },
        { "Builtin Plugins/Aux Return", "auxreturn" },
        { "Builtin Plugins/Text", "text" },
        { "Builtin Plugins/Freeze Point", "freezePoint" },
        { "Builtin Plugins/Sampler", "sampler" },
        { "Builtin Plugins/4OSC", "4osc" },
        { "Builtin Plugins/Insert", "insert" },
    };

    /** The chooser path for a menu name that holds a '/' itself. */
    int idForChoice (const juce::PopupMenu& menu, const Choice& c)
    {
        // Only the first '/' separates group from item. Builtin Plugins/Low/High-Pass Filter
        // therefore gives the group Builtin Plugins and the item Low/High-Pass Filter.
        const juce::String path (c.path);
        const auto group = path.upToFirstOccurrenceOf ("/", false, false);
        const auto name = path.fromFirstOccurrenceOf ("/", false, false);

        // Looks one level down, inside the sub-menu of the matching top-level group. It returns 0
        // when nothing matches, which createPluginFromMenu treats like a dismissed menu.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == group && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (sub.getItem().text == name)
                        return sub.getItem().itemID;

        return 0;
    }

    TEST_F (MenuEditFixture, ChoosingEachBuiltInItemCreatesThatPluginType)
    {
        for (auto& c : builtInChoices)
        {
            SCOPED_TRACE (c.path);
            int chosenId = 0;
            // The chosen id is copied out of the chooser so the test can tell a missing menu item
            // (id 0) from a failed creation.
            auto plugin = createPluginFromMenu (*edit, [&] (juce::PopupMenu& menu) { return chosenId = idForChoice (menu, c); });
            ASSERT_NE (chosenId, 0);
            ASSERT_NE (plugin, nullptr);
            EXPECT_EQ (plugin->getPluginType(), c.type);
            // Created in the edit, but not inserted into any list.
            EXPECT_FALSE (plugin->state.getParent().isValid());
            // The plugin's state has no parent, yet the edit's plugin cache returns this same
            // object for its id. Creation therefore registers the plugin with the edit without
            // inserting it anywhere.
            EXPECT_EQ (edit->getPluginCache().getPluginFor (plugin->itemID()), plugin);
        }
    }

    TEST_F (MenuEditFixture, TheSynthesiserComesWithTheGeneralMidiSoundFont)
    {
        const auto soundfont = getSoundfontDirectory().getChildFile ("FluidR3_GM.sf2");

        // Skips instead of failing on machines where that SoundFont file is absent.
        if (! soundfont.existsAsFile())
            GTEST_SKIP() << "no " << soundfont.getFullPathName();

        auto plugin = createPluginFromMenu (*edit, choose ("Tembrel/SoundfontSynth"));
        auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());
        ASSERT_NE (synth, nullptr);
        // A new synthesiser starts at unity gain.
        EXPECT_FLOAT_EQ (synth->getGain(), 1.0f);
        // A second load of the same file is refused: it is already the synthesiser's SoundFont.
        EXPECT_FALSE (synth->loadSoundfont (soundfont));
    }

    TEST_F (MenuEditFixture, DismissingOrAnUnknownIdCreatesNothing)
    {
        const auto numPlugins = edit->getPluginCache().getPlugins().size();

        // A dismissed menu (0) and an id that no item carries must both return nullptr and leave
        // the number of cached plugins unchanged.
        EXPECT_EQ (createPluginFromMenu (*edit, [] (juce::PopupMenu&) { return 0; }), nullptr);
        EXPECT_EQ (createPluginFromMenu (*edit, [] (juce::PopupMenu&) { return 424242; }), nullptr);
        EXPECT_EQ (edit->getPluginCache().getPlugins().size(), numPlugins);
    }

    TEST_F (MenuEditFixture, AKnownPluginThatCannotBeLoadedGivesAnUnloadedPluginNotACrash)
    {
        // This description names no installed plugin, so loading it must fail.
        const auto ghost = addKnownPlugin ("Ghost", "Nobody", "urn:nobody:ghost");

        auto plugin = createPluginFromMenu (*edit, choose ("Nobody/Ghost"));
        // The chooser runs exactly once, even though loading then fails.
        EXPECT_EQ (numMenusShown, 1);
        auto* external = dynamic_cast<daw::ExternalPlugin*> (plugin.get());
        ASSERT_NE (external, nullptr);
        // A failed load still returns an ExternalPlugin, unloaded but keeping the description that
        // was chosen.
        EXPECT_FALSE (external->isLoaded());
        EXPECT_TRUE (external->getDescription().isDuplicateOf (ghost));
    }

    TEST_F (MenuEditFixture, ChoosingAnInstalledPluginHostsIt)
    {
        const auto amp = addKnownPlugin ("Amp", "LV2 Examples", "http://lv2plug.in/plugins/eg-amp");

        // The known-list entry exists before this check, so only the hosting below needs the
        // installed bundle.
        if (! juce::File ("/usr/lib/lv2/eg-amp.lv2").isDirectory())
            GTEST_SKIP() << "lv2-examples is not installed";

        auto plugin = createPluginFromMenu (*edit, choose ("LV2 Examples/Amp"));
        auto* external = dynamic_cast<daw::ExternalPlugin*> (plugin.get());
        ASSERT_NE (external, nullptr);
        EXPECT_TRUE (external->isLoaded());
        // The hosted LV2 plugin reports the type string vst, not its format name.
        EXPECT_EQ (external->getPluginType(), "vst");
    }

    TEST_F (MenuEditFixture, CreateNewEmptyRackAddsARackTypeAndAnInstanceOfIt)
    {
        auto& racks = edit->getRackList();
        // A new edit has no rack types, so the size check after the choice shows that exactly one
        // was created.
        ASSERT_EQ (racks.size(), 0);

        auto plugin = createPluginFromMenu (*edit, choose ("Plugin Racks/Create New Empty Rack"));
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getPluginType(), "rack");
        ASSERT_EQ (racks.size(), 1);

        auto* rack = dynamic_cast<daw::RackInstance*> (plugin.get());
        ASSERT_NE (rack, nullptr);
        // The new instance refers to the newly created type through its rackID.
        EXPECT_EQ (rack->getRackTypeID(), racks.getRackType (0)->rackID);
    }

    TEST_F (MenuEditFixture, TheEditsRackTypesAreOfferedByNameAndMakeInstancesOfThatType)
    {
        auto& racks = edit->getRackList();
        // Drums becomes index 0 and Vocals index 1 in the rack list; the checks on getRackType (1)
        // rely on this order.
        racks.addNewRack ("Drums");
        racks.addNewRack ("Vocals");

        int vocalsId = 0;
        auto plugin = createPluginFromMenu (*edit, [&] (juce::PopupMenu& menu)
        {
            // Both existing types must be offered by name under Plugin Racks.
            EXPECT_NE (findMenuItemId (menu, "Plugin Racks/Drums"), 0);
            return vocalsId = findMenuItemId (menu, "Plugin Racks/Vocals");
        });

        ASSERT_NE (vocalsId, 0);
        auto* rack = dynamic_cast<daw::RackInstance*> (plugin.get());
        ASSERT_NE (rack, nullptr);
        EXPECT_EQ (rack->getRackTypeID(), racks.getRackType (1)->rackID);
        // Choosing an existing type adds only an instance, not another rack type.
        EXPECT_EQ (racks.size(), 2);
    }

    TEST_F (MenuEditFixture, TheMenuShowsTheKnownPluginsOfTheEngine)
    {
        const auto d = addKnownPlugin ("Amp", "LV2 Examples", "http://lv2plug.in/plugins/eg-amp");

        int shownId = 0;
        // The chooser records the id and then dismisses the menu, so only the menu's contents are
        // tested.
        createPluginFromMenu (*edit, [&] (juce::PopupMenu& menu) { shownId = findMenuItemId (menu, "LV2 Examples/Amp"); return 0; });
        // A known plugin's menu id is the hash code of its description's identifier string.
        EXPECT_EQ (shownId, d.createIdentifierString().hashCode());
    }
}
