#pragma once

#include "engine/EngineTypes.h"
#include "protocol/ErrorCodes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/** The longest listener pre-roll, in seconds: the whole lead-in. */
constexpr double maxListenerPrerollSeconds = leadInSeconds;

/** The error code for a listener pre-roll in seconds, or none when it is accepted (0 to 4.0 s,
    both ends included). */
std::optional<ErrorCode> checkListenerPreroll (double seconds);

/** {"result": "ok","files": [<quoted paths, comma-separated>],"startOffset":<%f>} */
std::string listenerRecordReply (const std::vector<juce::String>& files, double startOffset);
