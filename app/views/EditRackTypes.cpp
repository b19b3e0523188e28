#include "app/views/EditRackTypes.h"

juce::StringArray getRackTypeNames (daw::Edit&)
{
    return {};
}
