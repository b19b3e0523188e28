#pragma once

#include "engine/EngineTypes.h"
#include "protocol/RequestValue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

/*  Parameter readers of the clip, tempo and song-track commands. Each returns the error reply for
    a refused request, or an empty text when the request is accepted and `out` holds what the
    engine is to be called with. They touch no engine. */

/** "name" when it is a string, else empty. */
std::string readClipName (const RequestValue& request);

/** A clip state given as XML under "clip", with its position ("pos", else the state's "start",
    else 0) and length ("length", else the state's "length", which one of them must give). */
struct ClipStateRequest
{
    juce::ValueTree state;
    double position = 0.0;
    double length = 0.0;
};

std::string readClipStateRequest (const RequestValue& request, ClipStateRequest& out);

/** A Standard MIDI File given as Base64 under "midi", checked and read. */
std::string readMidiFileParam (const RequestValue& request, juce::MidiFile& out);

/** An audio file given as an absolute path of an existing file under "audioFile". */
std::string readAudioFileParam (const RequestValue& request, juce::File& out);

/** The track of a song command: "click", "a<n>", "b<n>" or a MIDI track number ("all" refused). */
std::string readSongTrackParam (const RequestValue& request, TrackId& out);

/** insertSongClip's MIDI form: the file's second track (the only track of a file that has just
    one), with times in seconds from the clip's start as "unit" says: "beats" (the default) reads
    the file's ticks through its own tempo map, "ms" reads ticks as milliseconds and "s" as
    seconds. */
std::string readSongMidiSequence (const RequestValue& request, const juce::MidiFile& file, juce::MidiMessageSequence& out);

/** setSongTempo's "xml": a "TEMPOSEQUENCE" tree whose tempos are above 0 bpm, whose time
    signatures count more than 0 beats of more than 0, and whose values are finite numbers. */
std::string readTempoSequenceRequest (const RequestValue& request, juce::ValueTree& out);
