#pragma once

#include <juce_core/juce_core.h>

/*  Every error code the engine answers with, in one closed list. The code's text is what a client
    sees after "error": in a reply; errorText is the one place that spells it. An operation that
    fails answers one of these codes, never a text of its own; where a client needs more (the name
    it sent, the audio system's message) that goes into a field beside the code. */

enum class ErrorCode
{
    // The request frame
    parsingError,           // with "msg": the parser's message
    badJson,                // the root is an array
    noCmd,                  // "cmd" is not a string
    exception,              // with "str": the exception's text
    shuttingDown,           // the message thread has stopped taking work
    multipartRequest,       // a request of more than one frame
    requestTooLarge,        // with "msg": a request above the size limit, refused unparsed

    // The dispatcher
    unknownCmd,             // with "cmd"
    missingParam,           // with "param"
    badParam,               // with "param", "value" and maybe "details"
    badTrack,               // with "track"
    loopWithoutEnd,
    unknownError,           // an operation returned false
    invalidClip,
    unspecifiedClipLength,
    badMidiData,
    badUnit,
    invalidTempoSequence,
    badStatus,
    badChannel,

    // Recording
    noContext,
    alreadyRecording,
    alreadyPlaying,
    tooLargePreroll,
    tooSmallPreroll,
    noInput,
    endBeforeStart,

    // Song-track settings
    noChannelAssigned,
    badProgram,
    badA,
    badMode,
    noSuchPlugin,

    // Song clips
    couldNotLoadAudioFile,  // the audio file could not be made into a clip
    couldNotInsertClip,

    // Rendering and audio host
    bounceFailed,
    bounceRunning,          // the song is being bounced: it cannot play, record or be bounced until that ends
    noSuchHost,
    noAudioHost,            // no audio host is current, so no device can be chosen
    noSuchDevice,           // with "device": a name the current audio host does not have
    couldNotOpenDevice      // with "msg": the audio system's refusal; the previous devices stay open
};

/** The code as it is written in a reply, e.g. "badStatus". */
const char* errorText (ErrorCode);

/** A failed juce::Result whose message is the code's text; resultToJson answers it as that code. */
juce::Result errorResult (ErrorCode);
