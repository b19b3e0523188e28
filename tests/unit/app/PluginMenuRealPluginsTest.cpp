/*
 * Scans real LV2 and VST3 builds of three plugins and checks the plugin menu built from them. Each
 * build must appear once, under its maker, with its format in brackets, and each menu id must lead
 * back to a description of that same format. Two helpers support this: one finds a format by name
 * in the engine, the other flattens a popup menu into slash-joined item paths.
 */
#include "app/views/PluginMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
    /** Plugins that Debian's zam-plugins ships both as LV2 and as VST3. */
    const char* const zamPlugins[] = { "ZamComp", "ZamGate", "ZamDelay" };

    // Searches the engine's registered formats by name, returning nullptr when none matches; the
    // test turns that into a failed assertion.
    juce::AudioPluginFormat* findFormat (daw::Engine& engine, const juce::String& name)
    {
        for (auto* f : engine.getPluginManager().pluginFormatManager.getFormats())
            if (f->getName() == name)
                return f;

        return nullptr;
    }

    // Records only leaf items. A sub-menu adds its text and a '/' to the prefix, so an item Foo in
    // sub-menu Maker becomes Maker/Foo.
    void collectItemPaths (const juce::PopupMenu& menu, const juce::String& path, std::set<std::string>& paths)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& entry = it.getItem();

            if (entry.subMenu != nullptr)
                collectItemPaths (*entry.subMenu, path + entry.text + "/", paths);
            else
                paths.insert ((path + entry.text).toStdString());
        }
    }

    /** The LV2 and VST3 builds of three zam plugins, read from copies in a folder of the test's
        own, as a scan describes them: one maker, the same names. The menu shows them in the maker's
        sub-menu with their formats, and each entry makes a plugin of its own format. */
    TEST (PluginMenuOfRealPlugins, BuildsOfOnePluginInTwoFormatsShowTheirFormats)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginMenuRealPluginsTests");
        auto* lv2 = findFormat (engine, "LV2");
        auto* vst3 = findFormat (engine, "VST3");
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        // The bundles are copied into this temporary folder so the scan sees only these three
        // plugins in each format.
        const juce::TemporaryFile folder;
        const auto lv2Folder = folder.getFile().getChildFile ("lv2");
        const auto vst3Folder = folder.getFile().getChildFile ("vst3");
        ASSERT_TRUE (lv2Folder.createDirectory());
        ASSERT_TRUE (vst3Folder.createDirectory());

        for (auto* name : zamPlugins)
        {
            const juce::File lv2Bundle ("/opt/tembrel-test-plugins/usr/lib/lv2/" + juce::String (name) + ".lv2");
            const juce::File vst3Bundle ("/opt/tembrel-test-plugins/usr/lib/vst3/" + juce::String (name) + ".vst3");
            ASSERT_TRUE (lv2Bundle.isDirectory() && vst3Bundle.isDirectory()) << name << ": script/setup unpacks zam-plugins there";
            ASSERT_TRUE (lv2Bundle.copyDirectoryTo (lv2Folder.getChildFile (lv2Bundle.getFileName())));
            ASSERT_TRUE (vst3Bundle.copyDirectoryTo (vst3Folder.getChildFile (vst3Bundle.getFileName())));
        }

        // The LV2 format is first pointed at the copied folder, and its plugins are then looked up
        // by URI. VST3 types are read directly from each bundle's path.
        lv2->searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* name : zamPlugins)
        {
            lv2->findAllTypesForFile (found, "urn:zamaudio:" + juce::String (name));
            vst3->findAllTypesForFile (found, vst3Folder.getChildFile (juce::String (name) + ".vst3").getFullPathName());
        }

        juce::Array<juce::PluginDescription> known;

        for (auto* d : found)
            known.add (*d);

        // Three plugins in two formats give six descriptions, so a build the scan missed makes
        // this count fail.
        ASSERT_EQ (known.size(), 6);
        const auto maker = known[0].manufacturerName;
        ASSERT_TRUE (maker.isNotEmpty());

        // The tree groups descriptions by maker. The menu is built from the root group, and
        // findItemByMenuId later searches that same root.
        auto tree = juce::KnownPluginList::createTree (known, juce::KnownPluginList::sortByManufacturer);
        PluginTreeGroup root (juce::StringArray(), tree.get(), PluginTreeGroup::allPlugins);
        const auto menu = buildPluginMenu (root);
        std::set<std::string> paths;
        collectItemPaths (menu, {}, paths);

        for (auto& d : known)
        {
            SCOPED_TRACE (d.pluginFormatName + " " + d.name + " by " + d.manufacturerName);
            EXPECT_EQ (d.manufacturerName, maker);
            // The two builds of a plugin share maker and name, so only the format in brackets
            // tells their entries apart.
            const auto path = maker + "/" + d.name + " (" + d.pluginFormatName + ")";
            EXPECT_EQ (paths.count (path.toStdString()), 1u) << path;

            // The menu id is the hash code of the identifier string. The item found must be the
            // build of this format and file, not its twin in the other format.
            auto* item = findItemByMenuId (root, d.createIdentifierString().hashCode());
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->description.pluginFormatName, d.pluginFormatName);
            EXPECT_EQ (item->description.fileOrIdentifier, d.fileOrIdentifier);
        }
    }
}
