/*
 * Checks the plugin menu built from a PluginTreeGroup. Each test builds a root group from rack
 * names, an optional known-plugin tree and a type filter, then turns it into a popup menu with
 * buildPluginMenu. It then compares the menu's levels, labels and item ids with values it works
 * out itself, or looks items up with findItemByMenuId to check their descriptions. The helpers
 * flatten menus into path strings and recompute ids the way the menu derives them, by hashing
 * identifier strings. Later tests cover splitting crowded levels to maxEntriesPerLevel, grouping
 * many makers after the fixed groups, and labelling a name shared by two formats.
 */
#include "app/views/PluginMenu.h"
#include "engine/synth/SoundfontSynth.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    /** One line per menu entry, in menu order: "path/name" for a sub-menu, "path/name #id" for
        an item; sub-menus are followed by their own entries. */
    void describeMenu (const juce::PopupMenu& menu, const juce::String& path, std::vector<std::string>& lines)
    {
        // The walk is depth first, so each sub-menu's own entries come right after its line. The
        // expected lists built below use the same order.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                // A sub-menu line carries no id, so it can never equal an item line, even when the
                // text is the same.
                lines.push_back ((path + item.text).toStdString());
                // Adding "/" to the path turns a nested item into a line such as "Builtin
                // Plugins/Reverb #id".
                describeMenu (*item.subMenu, path + item.text + "/", lines);
            }
            else
            {
                lines.push_back ((path + item.text + " #" + juce::String (item.itemID)).toStdString());
            }
        }
    }

    // Starts at the top level with an empty path, so top-level entries show their bare text.
    std::vector<std::string> describeMenu (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        describeMenu (menu, {}, lines);
        return lines;
    }

    /** The id of a built-in or rack item: its description's identifier string. */
    int internalItemId (const juce::String& name, const juce::String& identifier)
    {
        // The identifier's hash is written as hex and put into a string with a fixed prefix, the
        // name and "-0", and that whole string is hashed again. Because the name is part of it,
        // two items sharing the identifier "1_trkbuiltin" still get different ids.
        return ("TracktionInternal-" + name + "-" + juce::String::toHexString (identifier.hashCode()) + "-0").hashCode();
    }

    // The name is the menu text. The type is the string that the item's pluginType and category
    // must hold.
    struct BuiltIn { const char* name; const char* type; };

    // The order here is the menu order. There are 20 entries, and the number in each identifier is
    // its position after filtering, counted from 1.
    const std::vector<BuiltIn> allBuiltIns {
        { "Volume and Pan", "volume" }, { "Level Meter", "level" }, { "4-Band Equaliser", "4bandEq" },
        { "Reverb", "reverb" }, { "Delay", "delay" }, { "Chorus", "chorus" }, { "Phaser", "phaser" },
        { "Compressor/Limiter", "compressor" }, { "Pitch Shifter", "pitchShifter" },
        { "Low/High-Pass Filter", "lowpass" }, { "MIDI Modifier", "midiModifier" },
        { "MIDI Patch Bay", "midipatchbay" }, { "Patch Bay", "patchbay" }, { "Aux Send", "auxsend" },
        { "Aux Return", "auxreturn" }, { "Text", "text" }, { "Freeze Point", "freezePoint" },
        { "Sampler", "sampler" }, { "4OSC", "4osc" }, { "Insert", "insert" }
    };

    // With any filter other than allPlugins, the sampler and 4osc entries are dropped, leaving 18.
    // The remaining entries keep their order.
    std::vector<BuiltIn> builtInsFor (int typeFilter)
    {
        std::vector<BuiltIn> result;

        for (auto& b : allBuiltIns)
            if (typeFilter == PluginTreeGroup::allPlugins || (std::string (b.type) != "sampler" && std::string (b.type) != "4osc"))
                result.push_back (b);

        return result;
    }

    /** The menu as it must look: the three fixed groups, then what the test adds. */
    std::vector<std::string> expectedFixedGroups (int typeFilter, const juce::StringArray& rackNames)
    {
        // The synth's identifier is counted on its own from 1, apart from the built-in numbering,
        // which starts again at 1.
        std::vector<std::string> lines { "Tembrel",
                                         "Tembrel/SoundfontSynth #" + std::to_string (internalItemId ("SoundfontSynth", "1_trkbuiltin")),
                                         "Builtin Plugins" };
        // Only entries that pass the filter are counted. Under effectsOnly, Insert moves up from
        // 20 to 18, and 4OSC under allPlugins is 19.
        int number = 1;

        for (auto& b : builtInsFor (typeFilter))
        {
            lines.push_back (std::string ("Builtin Plugins/") + b.name + " #"
                             + std::to_string (internalItemId (b.name, juce::String (number) + "_trkbuiltin")));
            ++number;
        }

        lines.push_back ("Plugin Racks");
        // The empty-rack entry's id is the plain hash of its identifier, not an internalItemId.
        lines.push_back ("Plugin Racks/Create New Empty Rack #" + std::to_string (juce::String ("rackpreset::-1").hashCode()));

        // Each rack's identifier holds its index in rackNames, counted from 0. Two racks with the
        // same name would still get different identifiers.
        for (int i = 0; i < rackNames.size(); ++i)
            lines.push_back (("Plugin Racks/" + rackNames[i] + " #"
                              + juce::String (internalItemId (rackNames[i], "RACK__" + juce::String (i)))).toStdString());

        return lines;
    }

    juce::PluginDescription knownPlugin (const juce::String& name, const juce::String& manufacturer,
                                         const juce::String& file, int uid, bool instrument = false)
    {
        // The name, format, file and uniqueId go into createIdentifierString, so each description
        // here gets its own menu id.
        juce::PluginDescription d;
        d.name = name;
        d.manufacturerName = manufacturer;
        d.fileOrIdentifier = file;
        // Every known plugin is LV2 unless a test changes the format, as the two-formats test
        // does.
        d.pluginFormatName = "LV2";
        d.uniqueId = uid;
        d.isInstrument = instrument;
        return d;
    }

    std::string externalLine (const juce::String& path, const juce::PluginDescription& d)
    {
        // An external item's menu id is the hash of its description's identifier string, with no
        // extra wrapping as for built-ins.
        return (path + d.name + " #" + juce::String (d.createIdentifierString().hashCode())).toStdString();
    }

    /** The known plugins of the tests: two makers, given out of order, and one without a maker. */
    juce::Array<juce::PluginDescription> someKnownPlugins()
    {
        // The instrument flag on one plugin matters for the effects-only case: the expected lines
        // still include it there, so the filter leaves known plugins alone.
        return { knownPlugin ("Overdrive", "mda", "urn:mda:Overdrive", 11),
                 knownPlugin ("Amp", "LV2 Examples", "http://lv2plug.in/plugins/eg-amp", 22),
                 knownPlugin ("JX10", "mda", "urn:mda:JX10", 33, true),
                 knownPlugin ("Nameless", "", "urn:x:nameless", 44) };
    }

    //==============================================================================
    struct MenuCase
    {
        // Either PluginTreeGroup::allPlugins or PluginTreeGroup::effectsOnly.
        int typeFilter;
        juce::StringArray rackNames;
        bool withKnownPlugins;
    };

    class PluginMenuStructure : public ::testing::TestWithParam<MenuCase> {};

    TEST_P (PluginMenuStructure, ListsEveryLevelInOrderWithItsIds)
    {
        const auto& c = GetParam();
        // When no known plugins are wanted, the empty array still goes through createTree, so root
        // always gets a tree in this test.
        const auto known = c.withKnownPlugins ? someKnownPlugins() : juce::Array<juce::PluginDescription>();
        auto tree = juce::KnownPluginList::createTree (known, juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (c.rackNames, tree.get(), c.typeFilter);

        auto expected = expectedFixedGroups (c.typeFilter, c.rackNames);

        if (c.withKnownPlugins)
        {
            const auto k = someKnownPlugins();
            // Makers sorted naturally, ignoring case; the plugin without a maker sorts first and
            // is filed under "Other".
            expected.push_back ("Other");
            // Index 3 is the plugin without a maker. Indexes 1, 2 and 0 follow the sorted makers
            // and names, not the input order.
            expected.push_back (externalLine ("Other/", k[3]));
            expected.push_back ("LV2 Examples");
            expected.push_back (externalLine ("LV2 Examples/", k[1]));
            expected.push_back ("mda");
            // Within a maker, plugins follow their names: JX10 comes before Overdrive, although it
            // was given after it.
            expected.push_back (externalLine ("mda/", k[2]));
            expected.push_back (externalLine ("mda/", k[0]));
        }

        // The whole flattened menu is compared, so any change of order, label or id fails. The
        // known plugins' groups must come after the three fixed groups.
        EXPECT_EQ (describeMenu (buildPluginMenu (root)), expected);
    }

    // The lambda names each case from its fields, so the fourth case is
    // "EffectsOnly_1Racks_KnownPlugins".
    INSTANTIATE_TEST_SUITE_P (Cases, PluginMenuStructure, ::testing::Values (
        MenuCase { PluginTreeGroup::allPlugins, {}, false },
        MenuCase { PluginTreeGroup::effectsOnly, {}, false },
        MenuCase { PluginTreeGroup::allPlugins, { "Drums", "Vocals" }, false },
        MenuCase { PluginTreeGroup::effectsOnly, { "Drums" }, true },
        MenuCase { PluginTreeGroup::allPlugins, { "Drums", "Vocals", "Bus" }, true }),
        [] (const ::testing::TestParamInfo<MenuCase>& info)
        {
            const auto& c = info.param;
            return std::string (c.typeFilter == PluginTreeGroup::allPlugins ? "AllPlugins" : "EffectsOnly")
                   + "_" + std::to_string (c.rackNames.size()) + "Racks"
                   + (c.withKnownPlugins ? "_KnownPlugins" : "_NoKnownPlugins");
        });

    TEST (PluginMenu, EmptyEditMenuHoldsThreeGroupsOfOneTwentyAndOne)
    {
        // With no tree, the top level holds only the three fixed groups. The expected counts are
        // the synth, all 20 built-ins and the empty-rack entry.
        PluginTreeGroup root (juce::StringArray(), nullptr, PluginTreeGroup::allPlugins);
        auto menu = buildPluginMenu (root);
        std::vector<std::pair<std::string, int>> groups;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            groups.push_back ({ it.getItem().text.toStdString(), it.getItem().subMenu->getNumItems() });

        EXPECT_EQ (groups, (std::vector<std::pair<std::string, int>> { { "Tembrel", 1 }, { "Builtin Plugins", 20 }, { "Plugin Racks", 1 } }));
    }

    TEST (PluginMenu, WithoutInstrumentsInsertTakesNumberEighteen)
    {
        PluginTreeGroup root (juce::StringArray(), nullptr, PluginTreeGroup::effectsOnly);
        // Under effectsOnly, sampler and 4osc come before Insert and are dropped, so its number
        // falls from 20 to 18.
        auto* insert = findItemByMenuId (root, internalItemId ("Insert", "18_trkbuiltin"));
        ASSERT_NE (insert, nullptr);
        EXPECT_EQ (insert->pluginType, "insert");
        EXPECT_EQ (insert->description.fileOrIdentifier, "18_trkbuiltin");
    }

    TEST (PluginMenu, ItemDescriptionsCarryIdentifierFormatCategoryAndSynthFlag)
    {
        PluginTreeGroup root (juce::StringArray { "Drums" }, nullptr, PluginTreeGroup::allPlugins);

        struct Row { int id; const char* identifier; const char* format; const char* type; bool synth; };
        // The rows cover the synth, a plain built-in, an instrument built-in, the empty-rack entry
        // and a named rack. Only the sfsynth and 4osc rows carry the synth flag, and both rack
        // rows use the type "rack".
        const Row rows[] = {
            { internalItemId ("SoundfontSynth", "1_trkbuiltin"), "1_trkbuiltin", "TracktionInternal", "sfsynth", true },
            { internalItemId ("Volume and Pan", "1_trkbuiltin"), "1_trkbuiltin", "TracktionInternal", "volume", false },
            { internalItemId ("4OSC", "19_trkbuiltin"), "19_trkbuiltin", "TracktionInternal", "4osc", true },
            { juce::String ("rackpreset::-1").hashCode(), "rackpreset::-1", "TracktionInternal", "rack", false },
            { internalItemId ("Drums", "RACK__0"), "RACK__0", "TracktionInternal", "rack", false },
        };

        for (auto& row : rows)
        {
            // Each failure then names the row it came from.
            SCOPED_TRACE (row.identifier + std::string (" ") + row.type);
            auto* item = findItemByMenuId (root, row.id);
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->description.fileOrIdentifier, row.identifier);
            EXPECT_EQ (item->description.pluginFormatName, row.format);
            EXPECT_EQ (item->description.category, row.type);
            EXPECT_EQ (item->pluginType, row.type);
            EXPECT_EQ (item->description.isInstrument, row.synth);
            EXPECT_FALSE (item->isExternalPlugin);
        }

        // The synthesiser shares its identifier with "Volume and Pan", but not its key.
        EXPECT_NE (findItemByMenuId (root, rows[0].id), findItemByMenuId (root, rows[1].id));
    }

    TEST (PluginMenu, EveryMenuIdFindsTheItemItShows)
    {
        auto tree = juce::KnownPluginList::createTree (someKnownPlugins(), juce::KnownPluginList::sortByManufacturer);

        // The same menu is checked under both filters, since the filter changes both the items and
        // their numbers.
        for (int filter : { (int) PluginTreeGroup::allPlugins, (int) PluginTreeGroup::effectsOnly })
        {
            PluginTreeGroup root (juce::StringArray { "Drums", "Vocals" }, tree.get(), filter);
            int numItems = 0;

            // Held in a std::function so the lambda can call itself for sub-menus.
            std::function<void (const juce::PopupMenu&)> visit = [&] (const juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                {
                    auto& entry = it.getItem();

                    if (entry.subMenu != nullptr)
                    {
                        visit (*entry.subMenu);
                        continue;
                    }

                    ++numItems;
                    // Every leaf's id must lead back to the item whose menuName is the text shown.
                    auto* item = findItemByMenuId (root, entry.itemID);
                    ASSERT_NE (item, nullptr) << entry.text;
                    EXPECT_EQ (item->menuName, entry.text);
                }
            };

            visit (buildPluginMenu (root));
            // The count is 1 synth, 20 or 18 built-ins, 3 rack entries (the empty rack plus the
            // two named ones) and the 4 known plugins.
            EXPECT_EQ (numItems, 1 + (filter == PluginTreeGroup::allPlugins ? 20 : 18) + 3 + 4);
            // An id that matches no entry gives nullptr.
            EXPECT_EQ (findItemByMenuId (root, 12345), nullptr);
        }
    }

    TEST (PluginMenu, KnownPluginsBecomeVstItemsWithTheirOwnDescription)
    {
        const auto known = someKnownPlugins();
        auto tree = juce::KnownPluginList::createTree (known, juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (juce::StringArray(), tree.get(), PluginTreeGroup::allPlugins);

        for (auto& d : known)
        {
            // The id is found the same way externalLine builds it, straight from the identifier
            // string.
            auto* item = findItemByMenuId (root, d.createIdentifierString().hashCode());
            ASSERT_NE (item, nullptr) << d.name;
            EXPECT_TRUE (item->description.isDuplicateOf (d));
            EXPECT_EQ (item->description.manufacturerName, d.manufacturerName);
            // The pluginType is "vst" even though these descriptions are LV2.
            EXPECT_EQ (item->pluginType, "vst");
            EXPECT_TRUE (item->isExternalPlugin);
        }
    }

    TEST (PluginMenu, EmptyFoldersAreLeftOutAndTopLevelPluginsComeAfterTheGroups)
    {
        // The tree is built by hand: an empty folder, a folder whose only content is a sub-folder
        // holding a plugin, and a plugin at the top level.
        juce::KnownPluginList::PluginTree tree;
        auto* empty = tree.subFolders.add (new juce::KnownPluginList::PluginTree());
        empty->folder = "Empty";
        auto* outer = tree.subFolders.add (new juce::KnownPluginList::PluginTree());
        outer->folder = "Outer";
        auto* inner = outer->subFolders.add (new juce::KnownPluginList::PluginTree());
        inner->folder = "Inner";
        const auto deep = knownPlugin ("Deep", "x", "urn:x:deep", 1);
        const auto top = knownPlugin ("Top", "x", "urn:x:top", 2);
        inner->plugins.add (deep);
        tree.plugins.add (top);

        PluginTreeGroup root (juce::StringArray(), &tree, PluginTreeGroup::allPlugins);
        auto lines = describeMenu (buildPluginMenu (root));
        // Only the last four lines follow the fixed groups. "Outer" stays although it holds no
        // plugin of its own, because "Inner" has one below it.
        const std::vector<std::string> tail (lines.end() - 4, lines.end());

        EXPECT_EQ (tail, (std::vector<std::string> { "Outer", "Outer/Inner", externalLine ("Outer/Inner/", deep), externalLine ("", top) }));
        // An empty folder gives no line at all, not even a sub-menu line without items.
        EXPECT_EQ (std::count (lines.begin(), lines.end(), "Empty"), 0);
    }

    TEST (PluginMenu, UncalledSoundfontSynthItemCountsOn)
    {
        // Built from a name alone, with no racks, tree or filter.
        PluginTreeGroup group ("g");
        int counter = 7;
        // The counter is passed by reference: the item takes its current value as its number, and
        // the counter moves on by one.
        group.addSoundfontSynthItem (counter);
        EXPECT_EQ (counter, 8);
        auto* item = dynamic_cast<PluginTreeItem*> (group.children[0]);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->description.fileOrIdentifier, "7_trkbuiltin");
        EXPECT_EQ (item->pluginType, "sfsynth");
    }

    //==============================================================================
    /** Each menu level's path and the texts of its entries. */
    void collectLevels (const juce::PopupMenu& menu, const juce::String& path,
                        std::vector<std::pair<juce::String, juce::StringArray>>& levels)
    {
        // A level's texts include its sub-menu labels as well as its items.
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            texts.add (it.getItem().text);

            if (it.getItem().subMenu != nullptr)
                collectLevels (*it.getItem().subMenu, path + "/" + it.getItem().text, levels);
        }

        // Children are pushed before their parent, so the top level always ends up last.
        // ManyManufacturersAreGroupedAfterTheFixedGroups reads it with levels.back().
        levels.push_back ({ path, texts });
    }

    /** Every item of the menu: its path and id. */
    void collectItems (const juce::PopupMenu& menu, const juce::String& path, std::vector<std::pair<juce::String, int>>& items)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& entry = it.getItem();

            if (entry.subMenu != nullptr)
                collectItems (*entry.subMenu, path + entry.text + "/", items);
            else
                items.push_back ({ path + entry.text, entry.itemID });
        }
    }

    /** One maker's plugins, named as such a maker names them, out of order. */
    juce::Array<juce::PluginDescription> manyPluginsOf (const juce::String& maker, int count)
    {
        // With 14 words and 10 layouts, i % 14 picks the word and i / 14 the layout. For example,
        // i = 15 gives "Equalizer Stereo", and i = 129 uses the last layout.
        const char* words[] = { "Compressor", "Equalizer", "Gate", "Limiter", "Delay", "Filter", "Analyzer",
                                "Crossover", "Expander", "Trigger", "Mixer", "Oscillator", "Sampler", "Surge" };
        const char* layouts[] = { "Mono", "Stereo", "LeftRight", "MidSide", "x8 Stereo", "x16 Mono", "x32 LeftRight",
                                  "x12", "x24", "Sidechain Stereo" };
        juce::Array<juce::PluginDescription> result;

        // Counting down hands the plugins over in reverse order, so any ordering in the menu comes
        // from sorting.
        for (int i = count; --i >= 0;)
            result.add (knownPlugin (maker + " " + words[i % (int) std::size (words)] + " " + layouts[i / (int) std::size (words)],
                                     maker, "urn:many:" + juce::String (i), 1000 + i));

        return result;
    }

    constexpr int maxEntries = PluginTreeGroup::maxEntriesPerLevel;

    TEST (PluginMenu, AManufacturerWith130PluginsIsSplitIntoAlphabeticalSubMenusThatFitTheScreen)
    {
        // All 130 plugins go under one maker, so that level is far over the limit unless it is
        // split.
        const auto known = manyPluginsOf ("LSP", 130);
        auto tree = juce::KnownPluginList::createTree (known, juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (juce::StringArray(), tree.get(), PluginTreeGroup::allPlugins);
        const auto menu = buildPluginMenu (root);

        std::vector<std::pair<juce::String, juce::StringArray>> levels;
        collectLevels (menu, {}, levels);

        // Every level is checked, the top level and each run included.
        for (auto& [path, texts] : levels)
            EXPECT_LE (texts.size(), maxEntries) << path;

        // The maker's sub-menu now holds only the alphabetical runs, in order, and each run its
        // plugins in the order of their names.
        auto makerLevel = std::find_if (levels.begin(), levels.end(), [] (auto& l) { return l.first == "/LSP"; });
        ASSERT_NE (makerLevel, levels.end());
        const auto& runs = makerLevel->second;
        // The split must give at least six runs.
        EXPECT_GE (runs.size(), 6);
        // The maker's name that begins every plugin's name is left out of the labels.
        EXPECT_EQ (runs[0].substring (0, 1), "A");

        std::vector<std::pair<juce::String, int>> items;
        collectItems (menu, {}, items);
        juce::StringArray shownUnderMaker;

        for (auto& [path, id] : items)
        {
            if (! path.startsWith ("LSP/"))
                continue;

            // LSP / run / plugin
            EXPECT_EQ (juce::StringArray::fromTokens (path, "/", {}).size(), 3) << path;
            // The last path segment is the text shown for the plugin inside its run.
            shownUnderMaker.add (path.fromLastOccurrenceOf ("/", false, false));

            auto* item = findItemByMenuId (root, id);
            ASSERT_NE (item, nullptr) << path;
            // The item found by id must carry the same shortened text as the menu, not the full
            // name.
            EXPECT_EQ (item->menuName, shownUnderMaker[shownUnderMaker.size() - 1]);
            EXPECT_EQ (item->pluginType, "vst");
        }

        // Every plugin is there once, in the order of the names.
        juce::StringArray expected;

        for (auto& d : known)
            expected.add (d.name);

        // Natural sort is the order the runs are expected to keep, so the menu must match it.
        expected.sortNatural();
        // Comparing the whole arrays checks that each plugin appears once and in order.
        EXPECT_EQ (shownUnderMaker, expected);
    }

    TEST (PluginMenu, ManyManufacturersAreGroupedAfterTheFixedGroups)
    {
        juce::Array<juce::PluginDescription> known;

        // Sixty makers with one plugin each, all named "Plugin". The two-digit padding keeps
        // "Maker 00" to "Maker 59" in numeric order when sorted as text.
        for (int i = 0; i < 60; ++i)
            known.add (knownPlugin ("Plugin", "Maker " + juce::String (i).paddedLeft ('0', 2), "urn:maker:" + juce::String (i), i + 1));

        auto tree = juce::KnownPluginList::createTree (known, juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (juce::StringArray(), tree.get(), PluginTreeGroup::allPlugins);
        const auto menu = buildPluginMenu (root);

        std::vector<std::pair<juce::String, juce::StringArray>> levels;
        collectLevels (menu, {}, levels);

        for (auto& [path, texts] : levels)
            EXPECT_LE (texts.size(), maxEntries) << path;

        // The last level pushed is the top one. Its first three entries must still be the fixed
        // groups, whatever grouping the makers get.
        const auto& top = levels.back().second;
        ASSERT_GE (top.size(), 5);
        EXPECT_EQ (top[0], "Tembrel");
        EXPECT_EQ (top[1], "Builtin Plugins");
        EXPECT_EQ (top[2], "Plugin Racks");

        std::vector<std::pair<juce::String, int>> items;
        collectItems (menu, {}, items);
        // However the makers are grouped, each of the 60 plugins must still be reachable once.
        EXPECT_EQ (std::count_if (items.begin(), items.end(), [] (auto& i) { return i.first.endsWith ("/Plugin"); }), 60);
    }

    TEST (PluginMenu, ANameSharedByTwoFormatsShowsEachFormat)
    {
        // The description is taken by value, so only the format and file change. The name, maker
        // and uid stay the same.
        auto inFormat = [] (juce::PluginDescription d, const char* format, const char* file)
        {
            d.pluginFormatName = format;
            d.fileOrIdentifier = file;
            return d;
        };

        const auto lv2Comp = knownPlugin ("ZamComp", "Damien Zammit", "urn:zamaudio:ZamComp", 1);
        const auto vst3Comp = inFormat (lv2Comp, "VST3", "/usr/lib/vst3/ZamComp.vst3");
        const auto lv2Gate = knownPlugin ("ZamGate", "Damien Zammit", "urn:zamaudio:ZamGate", 2);
        const auto otherComp = knownPlugin ("ZamComp", "Someone Else", "urn:else:ZamComp", 3);
        const auto sameFormatTwice = knownPlugin ("ZamGate", "Someone Else", "urn:else:ZamGate2", 4);
        const auto sameFormatTwiceToo = knownPlugin ("ZamGate", "Someone Else", "urn:else:ZamGate3", 5);

        auto tree = juce::KnownPluginList::createTree ({ lv2Comp, vst3Comp, lv2Gate, otherComp, sameFormatTwice, sameFormatTwiceToo },
                                                       juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (juce::StringArray(), tree.get(), PluginTreeGroup::allPlugins);

        std::vector<std::pair<juce::String, int>> items;
        collectItems (buildPluginMenu (root), {}, items);
        std::map<std::string, int> idOf;

        // The map keeps one id per path, so the path that appears twice is counted from items
        // instead.
        for (auto& [path, id] : items)
            idOf[path.toStdString()] = id;

        // The maker of both builds shows the format beside each; a name in one format stays as it
        // is, also where one maker has it twice in that format.
        ASSERT_EQ (idOf.count ("Damien Zammit/ZamComp (LV2)"), 1u);
        ASSERT_EQ (idOf.count ("Damien Zammit/ZamComp (VST3)"), 1u);
        EXPECT_EQ (idOf.count ("Damien Zammit/ZamGate"), 1u);
        EXPECT_EQ (idOf.count ("Someone Else/ZamComp"), 1u);
        EXPECT_EQ (std::count_if (items.begin(), items.end(), [] (auto& i) { return i.first == "Someone Else/ZamGate"; }), 2);

        // Each entry creates its own format's plugin, under its own name.
        for (auto [path, format] : { std::pair { "Damien Zammit/ZamComp (LV2)", "LV2" }, { "Damien Zammit/ZamComp (VST3)", "VST3" } })
        {
            // Each labelled entry must lead to the description of its own format, whose name has
            // no format suffix.
            auto* item = findItemByMenuId (root, idOf[path]);
            ASSERT_NE (item, nullptr) << path;
            EXPECT_EQ (item->description.pluginFormatName, format);
            EXPECT_EQ (item->description.name, "ZamComp");
        }
    }
}
