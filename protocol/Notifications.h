#pragma once

#include <juce_core/juce_core.h>

#include <string>


/*  The texts of the notifications on the publish socket: one JSON object per frame, no blanks
    between tokens except the one after the context of "recordingStarted". Positions and times
    are written with "%f"; a context is its name ("song" or "listener") between quotes. Protocol
    positions are edit time minus the lead-in; the caller passes the value to write. */

/** {"msg":"time","time":T,"pos":P,"songPos":S,"listenerPos":L} */
std::string fullTimeNotification (double time, double pos, double songPos, double listenerPos);

/** {"msg":"time","time":T,"pos":P}, sent right before "playbackStarted". */
std::string shortTimeNotification (double time, double pos);

/** {"msg":"playbackStarted","context":"C","pos":P} */
std::string playbackStartedNotification (const juce::String& context, double pos);

/** {"msg":"playbackStopped","context":"C"} */
std::string playbackStoppedNotification (const juce::String& context);

/** {"msg":"recordingStarted","context":"C", "pos":P,"audioFile":""}; P is edit time. */
std::string recordingStartedNotification (const juce::String& context, double editPos);

/** {"msg":"midiClip","clip":N}; N is the clip's note list as writeMidiNotesJson writes it. */
std::string midiClipNotification (const std::string& notesJson);

/** {"msg":"recordingStopped","context":"C"} */
std::string recordingStoppedNotification (const juce::String& context);

/** {"msg":"inputLevel","level":X} */
std::string inputLevelNotification (double level);

/** {"msg":"audioStatusChange","devices":J} and {"msg":"midiStatusChange","devices":J}, with J a
    devices JSON text embedded as it is. */
std::string audioStatusChangeNotification (const std::string& devicesJson);
std::string midiStatusChangeNotification (const std::string& devicesJson);


/** {"msg":"rendering","progress":p}, p in the stream's default format (0.5, 1, 0.333333). */
std::string renderingProgressNotification (double progress);

/** {"msg":"finishedRendering"} */
std::string finishedRenderingNotification();

/** {"msg":"message","level":V,"text":M}, both quoted. */
std::string messageNotification (const juce::String& level, const juce::String& text);
