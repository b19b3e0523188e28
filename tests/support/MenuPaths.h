#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The id of the menu item shown under the path of entry texts "Group/Sub-group/Item"; 0 when
    there is none. */
inline int findMenuItemId (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto head = path.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.text != head)
            continue;

        if (rest.isEmpty())
            return item.itemID;

        if (item.subMenu != nullptr)
            return findMenuItemId (*item.subMenu, rest);
    }

    return 0;
}
