#include "daw/plugins/AuxBusNames.h"
#include "daw/model/Edit.h"

namespace daw
{

namespace
{
    juce::Identifier busProperty (int busNum)    { return juce::Identifier ("bus" + juce::String (busNum)); }
}

juce::String getAuxBusName (const Edit* edit, int busNum)
{
    if (edit != nullptr)
    {
        const auto name = edit->state.getChildWithName ("AUXBUSNAMES")[busProperty (busNum)].toString();

        if (name.isNotEmpty())
            return name;
    }

    return "Bus " + juce::String (busNum + 1);
}

void setAuxBusName (Edit& edit, int busNum, const juce::String& name)
{
    auto names = edit.state.getOrCreateChildWithName ("AUXBUSNAMES", nullptr);

    if (name.isEmpty())
        names.removeProperty (busProperty (busNum), nullptr);
    else
        names.setProperty (busProperty (busNum), name, nullptr);
}

} // namespace daw
