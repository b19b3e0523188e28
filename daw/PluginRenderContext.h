#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

class MidiMessageArray;
class AuxBusBuffers;

/** What a plugin is told when it is prepared for playback or rendering. */
struct PluginInitialisationInfo
{
    double sampleRate = 44100.0;
    int blockSizeSamples = 512;
};

/** One block of work for a plugin, on the audio (or render) thread.

    MIDI time stamps in bufferForMidiMessages are sample positions in destBuffer, counted in the
    same coordinates as bufferStartSample: a message stamped bufferStartSample + n belongs to the
    n-th sample of this block. */
struct PluginRenderContext
{
    juce::AudioBuffer<float>* destBuffer = nullptr;
    int bufferStartSample = 0;
    int bufferNumSamples = 0;
    MidiMessageArray* bufferForMidiMessages = nullptr;
    double editTime = 0.0;      // edit time in seconds of the block's first sample
    bool isPlaying = false;
    bool isRendering = false;   // offline render rather than live playback
    double bpm = 120.0;         // the edit's tempo at editTime
    AuxBusBuffers* auxBuses = nullptr;   // the graph's aux buses; null when run outside a graph
};

} // namespace daw
