/*
 * Reads and writes aux bus names as properties of the host's bus-name tree, keyed "bus" plus the
 * 0-based bus number.
 */
#include "daw/plugins/AuxBusNames.h"

namespace daw
{

namespace
{
    juce::Identifier busProperty (int busNum)    { return juce::Identifier ("bus" + juce::String (busNum)); }
}

juce::String getAuxBusName (const PluginHost* host, int busNum)
{
    if (host != nullptr)
    {
        const auto name = host->getAuxBusNames()[busProperty (busNum)].toString();

        if (name.isNotEmpty())
            return name;
    }

    // Display numbers are 1-based, so bus 0 falls back to "Bus 1".
    return "Bus " + juce::String (busNum + 1);
}

void setAuxBusName (PluginHost& host, int busNum, const juce::String& name)
{
    auto names = host.getOrCreateAuxBusNames();

    // An empty name removes the property, so the bus shows its default name again.
    if (name.isEmpty())
        names.removeProperty (busProperty (busNum), nullptr);
    else
        names.setProperty (busProperty (busNum), name, nullptr);
}

} // namespace daw
