#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>


/*  The texts of the notifications on the publish socket, every one of them: one JSON object per
    frame, no blanks between tokens except the one after the context of "recordingStarted".
    Positions, times and levels are written with "%f" (six decimals); a context is its name
    ("song" or "listener") between quotes. Protocol positions are edit time minus the lead-in; the
    caller passes the value to write. */

/** {"msg":"started"}, once the engine serves requests. */
std::string startedNotification();

/** {"msg":"quitting"}, at the start of shut-down. */
std::string quittingNotification();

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

/** One note of a recorded MIDI clip: start and length in beats from the clip's start. */
struct ClipNote
{
    double startBeat = 0;
    double lengthBeats = 0;
    int noteNumber = 0;
    int velocity = 0;
};

/** {"msg":"midiClip","clip":[{"pos":P,"len":L,"f0":N,"vel":V},...]}: the notes in the order given,
    P and L in beats ("%f"), N and V integers; "clip":[] for a clip without notes. */
std::string midiClipNotification (const std::vector<ClipNote>& notes);

/** {"msg":"recordingStopped","context":"C"} */
std::string recordingStoppedNotification (const juce::String& context);

/** {"msg":"inputLevel","level":X} */
std::string inputLevelNotification (double level);

/** {"msg":"midi","time":T,"device":D,"data":u,"st":s,"ch":c,"d1":a,"d2":b}: D is the device's name
    quoted ("virtual" for injected messages), u the packed message, s and c the status byte's high
    and low nibble, a and b the data bytes (0 where the message has none). */
std::string midiNotification (double time, const juce::String& device, juce::uint32 packed,
                              int statusByte, int data1, int data2);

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
