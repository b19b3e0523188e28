#pragma once

#include "engine/devices/DeviceState.h"

#include <ostream>
#include <string>

/** The devices JSON: {"hosts":[...]} followed, when asked, by the audio members and then the MIDI
    members, with no blanks. The sample rate is written with six decimals (48000.000000). */
std::ostream& writeDevicesJson (std::ostream& out, const DeviceState& state, bool includeAudio, bool includeMidi);
std::string devicesToJson (const DeviceState& state, bool includeAudio, bool includeMidi);
