/*
 * Reads the rack type names straight from the edit's rack list.
 */
#include "app/views/EditRackTypes.h"

juce::StringArray getRackTypeNames (daw::Edit& edit)
{
    return edit.getRackList().getNames();
}
