#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class Edit;

/** The name of an aux bus, kept in the edit's "AUXBUSNAMES" tree as the property "bus<N>" (N
    0-based); a bus without a name is "Bus <N + 1>". */
juce::String getAuxBusName (const Edit*, int busNum);
void setAuxBusName (Edit&, int busNum, const juce::String& name);

} // namespace daw
