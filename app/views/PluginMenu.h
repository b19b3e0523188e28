#pragma once

#include "app/views/PluginTree.h"

#include <functional>

/** Shows a menu and returns the chosen item id, 0 when it was dismissed. */
using PluginMenuChooser = std::function<int (juce::PopupMenu&)>;

/** Runs the menu modally (juce::PopupMenu::show). */
int showPluginMenuModally (juce::PopupMenu&);

/** Pops up a menu of every plugin the engine can create (the SoundFont synthesiser, the built-in
    plugins, racks and the known external plugins) and creates the chosen one in the edit, not yet
    inserted anywhere. Null when the menu was dismissed or nothing could be created. The menu is
    built anew each time, so it always shows the current known plugins and rack types.
    Message thread; returns after the menu has closed. */
daw::Plugin::Ptr createPluginFromMenu (daw::Edit&, const PluginMenuChooser& chooser = showPluginMenuModally);

/** Opens the modal, resizable plugin list dialog on the engine's known-plugin list with its
    scanner, and returns at once. */
void showPluginListDialog (daw::Engine&);
