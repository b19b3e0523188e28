#pragma once

#include "daw/daw.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A node of the tree that the plugin menu is built from. The tree lives only while one menu is
    shown; each node's menu id is the hash code of its menu key. Message thread only. */
class PluginTreeBase
{
public:
    virtual ~PluginTreeBase() = default;

    /** The text whose hashCode() is this node's menu item id. */
    virtual juce::String getMenuKey() = 0;

    /** What the menu shows for this node. */
    virtual juce::String getMenuText() const = 0;

    void addChild (PluginTreeBase* child)       { children.add (child); }

    juce::OwnedArray<PluginTreeBase> children;
};

/** One plugin that the menu can create: a built-in type, a rack or a known external plugin. */
class PluginTreeItem : public PluginTreeBase
{
public:
    /** A known external plugin, created as plugin type "vst". */
    explicit PluginTreeItem (const juce::PluginDescription&);

    /** A built-in plugin or a rack. Identifiers ending in "_trkbuiltin" and racks are marked with
        the internal format name, so their menu keys never meet those of external plugins. */
    PluginTreeItem (const juce::String& identifier, const juce::String& name,
                    const juce::String& pluginType, bool isSynth, bool isExternalPlugin);

    /** A rack's identifier ("rackpreset::..."), else the description's identifier string. */
    juce::String getMenuKey() override;
    juce::String getMenuText() const override   { return menuName; }

    /** A new plugin of this item's type in the edit (not yet inserted anywhere); null when the
        edit's plugin cache cannot make one. */
    daw::Plugin::Ptr createPlugin (daw::Edit&);

    juce::PluginDescription description;
    juce::String menuName;      // the description's name, with its format when the name needs it
    juce::String pluginType;
    bool isExternalPlugin = false;

    static constexpr const char* externalPluginType = "vst";
    static constexpr const char* internalFormatName = "TracktionInternal";
    static constexpr const char* builtInSuffix = "_trkbuiltin";
    static constexpr const char* rackPresetPrefix = "rackpreset::";
};

/** A sub-menu. */
class PluginTreeGroup : public PluginTreeBase
{
public:
    /** What the built-in group offers: everything, or everything but the instruments. */
    enum TypeFilter
    {
        allPlugins = 0,
        effectsOnly = 1
    };

    explicit PluginTreeGroup (const juce::String& name);

    /** The whole menu tree: "Tembrel" (the SoundFont synthesiser), "Builtin Plugins", "Plugin
        Racks" (a new empty rack and each of the edit's rack types), then the known plugins, a
        name shared by plugins of several formats within one sub-menu shown with its format
        ("Comp (LV2)", "Comp (VST3)"). Levels too long for the screen are split (fitToScreen). */
    PluginTreeGroup (daw::Edit&, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter);

    /** The same tree with the rack type names given directly. */
    PluginTreeGroup (const juce::StringArray& rackTypeNames, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter);

    juce::String getMenuKey() override          { return name; }
    juce::String getMenuText() const override   { return name; }

    /** Adds the "SoundfontSynth" item with the counter as its number, then counts on. */
    void addSoundfontSynthItem (int& counter);

    const juce::String name;

    /** The most entries one menu level holds: at the popup menu's 22-pixel item height they
        take 528 pixels, so that every level fits a 720-pixel-high screen with room for a panel. */
    static constexpr int maxEntriesPerLevel = 24;

    /** Moves this level's entries from index numFixed on into alphabetical sub-menus ("A–F") when
        the level holds more than maxEntriesPerLevel, so that it fits; then does the same for
        every sub-menu, whose entries are all movable. The first numFixed entries stay first. */
    void fitToScreen (int numFixed);

private:
    void buildRoot (const juce::StringArray& rackTypeNames, juce::KnownPluginList::PluginTree* knownPlugins, int typeFilter);
    void addBuiltInItems (int& counter, int typeFilter);
    void addKnownPlugins (const juce::KnownPluginList::PluginTree&);
};

/** Sub-menus first, then items, at every level; ids are the hash codes of the menu keys. */
juce::PopupMenu buildPluginMenu (PluginTreeGroup&);

/** The item whose menu id is id, depth first (sub-groups before items); null when none is. */
PluginTreeItem* findItemByMenuId (PluginTreeGroup&, int id);
