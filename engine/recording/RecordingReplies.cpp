/*
 * Checks the listener pre-roll and builds the JSON reply listing recorded files. The too-large
 * test runs before the negative test, and values from 0 up to maxListenerPrerollSeconds, both ends
 * included, return no error.
 */
#include "engine/recording/RecordingReplies.h"
#include "protocol/JsonQuote.h"

std::optional<ErrorCode> checkListenerPreroll (double seconds)
{
    if (seconds > maxListenerPrerollSeconds)
        return ErrorCode::tooLargePreroll;

    if (seconds < 0.0)
        return ErrorCode::tooSmallPreroll;

    return {};
}

std::string listenerRecordReply (const std::vector<juce::String>& files, double startOffset)
{
    std::string list;

    for (auto& file : files)
    {
        if (! list.empty())
            list += ",";

        list += quoteJson (file);
    }

    // Paths are quoted and comma-joined; startOffset always has six decimals.
    return "{\"result\": \"ok\",\"files\": [" + list + "],\"startOffset\":" + toFixedText (startOffset) + "}";
}
