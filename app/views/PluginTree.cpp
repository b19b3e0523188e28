/*
 * Builds a tree of menu groups and plugin items, then turns it into a PopupMenu and maps a chosen
 * id back to its item. The root holds a "Tembrel" group with the SoundFont synthesiser, the
 * built-in plugins, the racks, and then the known external plugins in their folders. Each item's
 * menu id is the hash of its key, so findItemByMenuId walks the tree built for that same menu to
 * find what was picked. fitToScreen splits any level with too many entries into alphabetical
 * groups, keeping the root's fixed groups at the top.
 */
#include "app/views/PluginTree.h"
#include "app/views/AlphabeticalRanges.h"
#include "app/views/EditRackTypes.h"

#include <map>
#include <set>

namespace
{
    // One built-in plugin: its text in the menu, the type the plugin cache creates it by, and
    // whether it is an instrument.
    struct BuiltInMenuEntry
    {
        const char* menuName;
        const char* pluginType;
        bool isSynth;
    };

    /** The built-in group in menu order; the instruments are offered only to the all-plugins filter. */
    const BuiltInMenuEntry builtInMenuEntries[] = {
        { "Volume and Pan",        "volume",       false },
        { "Level Meter",           "level",        false },
        { "4-Band Equaliser",      "4bandEq",      false },
        { "Reverb",                "reverb",       false },
        { "Delay",                 "delay",        false },
        { "Chorus",                "chorus",       false },
        { "Phaser",                "phaser",       false },
        { "Compressor/Limiter",    "compressor",   false },
        { "Pitch Shifter",         "pitchShifter", false },
        { "Low/High-Pass Filter",  "lowpass",      false },
        { "MIDI Modifier",         "midiModifier", false },
        { "MIDI Patch Bay",        "midipatchbay", false },
        { "Patch Bay",             "patchbay",     false },
        { "Aux Send",              "auxsend",      false },
        { "Aux Return",            "auxreturn",    false },
        { "Text",                  "text",         false },
        { "Freeze Point",          "freezePoint",  false },
        { "Sampler",               "sampler",      true },
        { "4OSC",                  "4osc",         true },
        { "Insert",                "insert",       false },
    };

    // A running number followed by the built-in suffix, so entries of one group get distinct
    // identifiers.
    juce::String builtInIdentifier (int number)
    {
        return juce::String (number) + PluginTreeItem::builtInSuffix;
    }

    /** "Tembrel", "Builtin Plugins" and "Plugin Racks" stay at the top of the menu. */
    constexpr int numFixedRootGroups = 3;

    /** Items whose name another item of the list shares in another format show their format, so
        that an LV2 and a VST3 build of one plugin can be told apart. */
    void showFormatsOfSharedNames (const juce::Array<PluginTreeItem*>& items)
    {
        // Names are compared in lower case; each name gathers the set of formats it appears in.
        std::map<juce::String, std::set<juce::String>> formatsOfName;

        for (auto* item : items)
            formatsOfName[item->description.name.toLowerCase()].insert (item->description.pluginFormatName);

        // Example: "Foo" in VST3 and in LV2 shows as "Foo (VST3)" and "Foo (LV2)"; two items of
        // one name in the same format keep the plain name, since the set holds a single format.
        for (auto* item : items)
            if (formatsOfName[item->description.name.toLowerCase()].size() > 1)
                item->menuName = item->description.name + " (" + item->description.pluginFormatName + ")";
    }
}

//==============================================================================
PluginTreeItem::PluginTreeItem (const juce::PluginDescription& d)
    : description (d), menuName (d.name), pluginType (externalPluginType), isExternalPlugin (true)
{
}

PluginTreeItem::PluginTreeItem (const juce::String& identifier, const juce::String& name,
                                const juce::String& type, bool isSynth, bool isExternal)
    : menuName (name), pluginType (type), isExternalPlugin (isExternal)
{
    description.name = name;
    description.fileOrIdentifier = identifier;
    // Built-in and rack items get the internal format name; any other identifier leaves the format
    // empty.
    description.pluginFormatName = (identifier.endsWith (builtInSuffix) || type == "rack") ? internalFormatName : "";
    // The category carries the type.
    description.category = type;
    description.isInstrument = isSynth;
}

juce::String PluginTreeItem::getMenuKey()
{
    // Rack-preset items are keyed by their identifier itself; every other item is keyed by the
    // identifier string its description builds.
    if (description.fileOrIdentifier.startsWith (rackPresetPrefix))
        return description.fileOrIdentifier;

    return description.createIdentifierString();
}

daw::Plugin::Ptr PluginTreeItem::createPlugin (daw::Edit& edit)
{
    return edit.getPluginCache().createNewPlugin (pluginType, description);
}

//==============================================================================
PluginTreeGroup::PluginTreeGroup (const juce::String& groupName) : name (groupName)
{
}

PluginTreeGroup::PluginTreeGroup (daw::Edit& edit, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter)
    : name ("Plugins")
{
    buildRoot (getRackTypeNames (edit), knownPlugins, typeFilter);
}

PluginTreeGroup::PluginTreeGroup (const juce::StringArray& rackTypeNames, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter)
    : name ("Plugins")
{
    buildRoot (rackTypeNames, knownPlugins, typeFilter);
}

void PluginTreeGroup::buildRoot (const juce::StringArray& rackTypeNames, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter)
{
    auto* own = new PluginTreeGroup (TRANS ("Tembrel"));
    addChild (own);
    own->addChild (new PluginTreeItem (builtInIdentifier (1), TRANS ("SoundfontSynth"), "sfsynth", true, false));

    auto* builtIn = new PluginTreeGroup (TRANS ("Builtin Plugins"));
    addChild (builtIn);
    // The counter is passed by reference, so numbering carries on across the calls that share it.
    int counter = 1;
    builtIn->addBuiltInItems (counter, typeFilter);

    auto* racks = new PluginTreeGroup (TRANS ("Plugin Racks"));
    addChild (racks);
    // The rack prefix plus "-1" marks the new-empty-rack entry; existing rack types get "RACK__"
    // plus their index in rackTypeNames.
    racks->addChild (new PluginTreeItem (juce::String (PluginTreeItem::rackPresetPrefix) + "-1", TRANS ("Create New Empty Rack"), "rack", false, false));

    for (int i = 0; i < rackTypeNames.size(); ++i)
        racks->addChild (new PluginTreeItem ("RACK__" + juce::String (i), rackTypeNames[i], "rack", false, false));

    // Known plugins go straight into the root after the fixed groups: their folders as groups,
    // loose plugins as items.
    if (knownPlugins != nullptr)
        addKnownPlugins (*knownPlugins);

    // The first three root children are never moved into alphabetical groups.
    fitToScreen (numFixedRootGroups);
}

void PluginTreeGroup::addSoundfontSynthItem (int& counter)
{
    addChild (new PluginTreeItem (builtInIdentifier (counter), TRANS ("SoundfontSynth"), "sfsynth", true, false));
    ++counter;
}

void PluginTreeGroup::addBuiltInItems (int& counter, int typeFilter)
{
    for (auto& entry : builtInMenuEntries)
    {
        // Instruments are skipped for any filter but allPlugins, and a skipped entry takes no
        // number: with another filter, Insert gets 18 rather than 20.
        if (entry.isSynth && typeFilter != allPlugins)
            continue;

        addChild (new PluginTreeItem (builtInIdentifier (counter), TRANS (entry.menuName), entry.pluginType, entry.isSynth, false));
        ++counter;
    }
}

void PluginTreeGroup::addKnownPlugins (const juce::KnownPluginList::PluginTree& node)
{
    for (auto* folder : node.subFolders)
    {
        // Empty folders make no submenu.
        if (folder->plugins.isEmpty() && folder->subFolders.isEmpty())
            continue;

        auto* group = new PluginTreeGroup (folder->folder);
        addChild (group);
        group->addKnownPlugins (*folder);
    }

    juce::Array<PluginTreeItem*> items;

    for (auto& plugin : node.plugins)
    {
        items.add (new PluginTreeItem (plugin));
        addChild (items.getLast());
    }

    // Formats are added only among plugins of one folder; like-named plugins in different folders
    // keep their plain names.
    showFormatsOfSharedNames (items);
}

void PluginTreeGroup::fitToScreen (int numFixed)
{
    // How many entries this level can hold beside the fixed ones.
    const int room = maxEntriesPerLevel - numFixed;

    // A level is split only when it has more than maxEntriesPerLevel children and the fixed
    // entries leave room.
    if (children.size() > maxEntriesPerLevel && room > 0)
    {
        std::vector<std::unique_ptr<PluginTreeBase>> movable;

        // Every child after the fixed ones is taken out in order, and ownership passes to movable.
        while (children.size() > numFixed)
            movable.emplace_back (children.removeAndReturn (numFixed));

        // The sort is stable, so equal texts keep their previous order; the natural,
        // case-insensitive comparison puts "Item 2" before "Item 10".
        std::stable_sort (movable.begin(), movable.end(), [] (const auto& a, const auto& b)
                          { return a->getMenuText().compareNatural (b->getMenuText(), false) < 0; });

        juce::StringArray texts;

        for (auto& entry : movable)
            texts.add (entry->getMenuText());

        // Runs as long as a level may be, or longer (split again below) when even that would
        // give this level too many runs.
        std::vector<AlphabeticalRange> ranges;

        // Run size grows in powers of maxEntriesPerLevel until the runs fit in the room; oversized
        // runs are split later by their own group's fitToScreen (0).
        for (int perRange = maxEntriesPerLevel;; perRange *= maxEntriesPerLevel)
        {
            ranges = splitAlphabetically (texts, perRange);

            if ((int) ranges.size() <= room)
                break;
        }

        for (auto& range : ranges)
        {
            auto* group = new PluginTreeGroup (range.label);
            addChild (group);

            // Each run is the range from start up to but not including end over the sorted list;
            // release hands each entry to the new group.
            for (int i = range.start; i < range.end; ++i)
                group->addChild (movable[(size_t) i].release());
        }
    }

    // Every group at every depth, the new run groups included, is fitted with no fixed entries.
    for (auto* child : children)
        if (auto* group = dynamic_cast<PluginTreeGroup*> (child))
            group->fitToScreen (0);
}

//==============================================================================
juce::PopupMenu buildPluginMenu (PluginTreeGroup& group)
{
    juce::PopupMenu menu;

    // Submenus come before items at each level, whatever their order in the tree.
    for (auto* child : group.children)
        if (auto* subGroup = dynamic_cast<PluginTreeGroup*> (child))
            menu.addSubMenu (subGroup->name, buildPluginMenu (*subGroup), true);

    for (auto* child : group.children)
        if (auto* item = dynamic_cast<PluginTreeItem*> (child))
            menu.addItem (item->getMenuKey().hashCode(), item->menuName, true, false);

    return menu;
}

PluginTreeItem* findItemByMenuId (PluginTreeGroup& group, int id)
{
    // Searched depth first with submenus before items, in the same order the menu was built.
    for (auto* child : group.children)
        if (auto* subGroup = dynamic_cast<PluginTreeGroup*> (child))
            if (auto* found = findItemByMenuId (*subGroup, id))
                return found;

    for (auto* child : group.children)
        if (auto* item = dynamic_cast<PluginTreeItem*> (child))
            if (item->getMenuKey().hashCode() == id)
                return item;

    // Null when no item has the id, as with an id from a tree built differently.
    return nullptr;
}
