#pragma once

#include "DensePattern.h"

#include <juce_core/juce_core.h>
#include <zmq.hpp>

#include <string>
#include <vector>

namespace tembrel::bench
{

/** Sends one request and returns its reply; `ms`, when given, gets the time to the reply. Exits
    the benchmark when no reply comes, as every later figure would be meaningless. */
std::string requestReply (zmq::socket_t&, const std::string& text, double* ms = nullptr);

/** A stereo 16-bit WAV file of quiet noise. */
juce::File writeNoiseFile (const juce::File& file, double seconds, double sampleRate);

/** The text as a JSON string, quotes included. */
std::string jsonQuoted (const juce::String&);

/** The messages as a Standard MIDI File whose second track holds them (120 bpm), base64-encoded. */
std::string midiFileBase64 (const std::vector<TimedMessage>& messages);

/** Fills a running engine's song through "insertSongClip": each of its 29 routed MIDI tracks
    plays its channel of the pattern, and each of its four audio tracks a clip of stereo noise as
    long as the song (files written into `folder`). Exits the benchmark when a clip is refused. */
void fillSongByCommand (zmq::socket_t&, const std::vector<TimedMessage>& pattern, double seconds, const juce::File& folder);

} // namespace tembrel::bench
