#include "app/views/PluginMenuHook.h"

#include <juce_gui_basics/juce_gui_basics.h>

daw::Plugin::Ptr choosePluginForTrack (daw::Edit&)
{
    // The plugin menu is not wired in yet: show an empty menu, so the button still answers.
    juce::PopupMenu menu;
    menu.addItem (1, "No plugins", false, false);
    menu.show();
    return {};
}
