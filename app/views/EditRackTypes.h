#pragma once

#include "daw/daw.h"

/** The names of the edit's rack types, in the order of its rack list. */
juce::StringArray getRackTypeNames (daw::Edit&);
