/*
 * Maps each error code to the word a reply carries, and wraps that word in a failed juce::Result.
 * errorText is the one switch that spells the codes, and each case's text is the enumerator's own
 * name. A new code therefore needs a case here, in the same spelling, before it can be answered.
 * errorResult only hands errorText's word to Result::fail, so such a result's message equals the
 * text of its code.
 */
#include "protocol/ErrorCodes.h"

const char* errorText (ErrorCode code)
{
    // The switch has no default label, so compilers that warn on unhandled enumerators can flag a
    // missing case. Every case returns, so leaving the switch means the value is outside the list.
    switch (code)
    {
        case ErrorCode::parsingError:            return "parsingError";
        case ErrorCode::badJson:                 return "badJson";
        case ErrorCode::noCmd:                   return "noCmd";
        case ErrorCode::exception:               return "exception";
        case ErrorCode::shuttingDown:            return "shuttingDown";
        case ErrorCode::multipartRequest:        return "multipartRequest";
        case ErrorCode::requestTooLarge:         return "requestTooLarge";
        case ErrorCode::unknownCmd:              return "unknownCmd";
        case ErrorCode::missingParam:            return "missingParam";
        case ErrorCode::badParam:                return "badParam";
        case ErrorCode::badTrack:                return "badTrack";
        case ErrorCode::loopWithoutEnd:          return "loopWithoutEnd";
        case ErrorCode::unknownError:            return "unknownError";
        case ErrorCode::invalidClip:             return "invalidClip";
        case ErrorCode::unspecifiedClipLength:   return "unspecifiedClipLength";
        case ErrorCode::badMidiData:             return "badMidiData";
        case ErrorCode::badUnit:                 return "badUnit";
        case ErrorCode::invalidTempoSequence:    return "invalidTempoSequence";
        case ErrorCode::badStatus:               return "badStatus";
        case ErrorCode::badChannel:              return "badChannel";
        case ErrorCode::noContext:               return "noContext";
        case ErrorCode::alreadyRecording:        return "alreadyRecording";
        case ErrorCode::alreadyPlaying:          return "alreadyPlaying";
        case ErrorCode::tooLargePreroll:         return "tooLargePreroll";
        case ErrorCode::tooSmallPreroll:         return "tooSmallPreroll";
        case ErrorCode::noInput:                 return "noInput";
        case ErrorCode::endBeforeStart:          return "endBeforeStart";
        case ErrorCode::noChannelAssigned:       return "noChannelAssigned";
        case ErrorCode::badProgram:              return "badProgram";
        case ErrorCode::badA:                    return "badA";
        case ErrorCode::badMode:                 return "badMode";
        case ErrorCode::noSuchPlugin:            return "noSuchPlugin";
        case ErrorCode::couldNotLoadAudioFile:   return "couldNotLoadAudioFile";
        case ErrorCode::couldNotInsertClip:      return "couldNotInsertClip";
        case ErrorCode::bounceFailed:            return "bounceFailed";
        case ErrorCode::bounceRunning:           return "bounceRunning";
        case ErrorCode::noSuchHost:              return "noSuchHost";
        case ErrorCode::noAudioHost:             return "noAudioHost";
        case ErrorCode::noSuchDevice:            return "noSuchDevice";
        case ErrorCode::couldNotOpenDevice:      return "couldNotOpenDevice";
    }

    // Reached only for an integer cast into the enum that names no enumerator, e.g. (ErrorCode)
    // 99. Debug builds stop on the assertion, and release builds answer unknownError.
    jassertfalse;
    return "unknownError";
}

// e.g. errorResult (ErrorCode::badStatus).getErrorMessage() is "badStatus".
juce::Result errorResult (ErrorCode code)
{
    return juce::Result::fail (errorText (code));
}
