/*
 * Builds the plugin menu from the engine's known plugins and the edit's rack types, and lets a
 * chooser pick from it. The picked plugin is created through the edit's plugin cache. The plugin
 * list dialog is opened from here as well.
 */
#include "app/views/PluginMenu.h"
#include "app/views/PluginListDialog.h"
#include "engine/synth/SoundfontSynth.h"

int showPluginMenuModally (juce::PopupMenu& menu)
{
    return menu.show();
}

daw::Plugin::Ptr createPluginFromMenu (daw::Edit& edit, const PluginMenuChooser& chooser)
{
    auto& known = edit.engine.getPluginManager().knownPluginList;
    // Grouped by manufacturer into folders, which become submenus.
    auto knownTree = juce::KnownPluginList::createTree (known.getTypes(), juce::KnownPluginList::sortByManufacturer);

    if (knownTree == nullptr)
        return {};

    PluginTreeGroup root (edit, knownTree.get(), PluginTreeGroup::allPlugins);
    auto menu = buildPluginMenu (root);
    // The chosen id is a hash of the item's key, so it is looked up again in the same tree rather
    // than read directly.
    const auto id = chooser (menu);

    // 0 means the menu was dismissed.
    if (id == 0)
        return {};

    auto* item = findItemByMenuId (root, id);

    if (item == nullptr)
        return {};

    auto plugin = edit.getPluginCache().createNewPlugin (item->pluginType, item->description);

    // A synthesiser chosen by hand starts with the General MIDI set; a missing file leaves it silent.
    if (auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get()))
        synth->loadSoundfont (getSoundfontDirectory().getChildFile ("FluidR3_GM.sf2"));

    return plugin;
}

void showPluginListDialog (daw::Engine& engine)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Plugins");
    options.dialogBackgroundColour = juce::Colour (0xff000000);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;
    // The dialog owns the content and deletes it when it closes.
    options.content.setOwned (new PluginListDialogContent (engine));
    options.launchAsync();
}
