#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

class MidiClip;

/** Hooks through which an application changes how the engine behaves. */
class EngineBehaviour
{
public:
    virtual ~EngineBehaviour() = default;

    /** When true, disabled plugins are left out of the playback graph (and switching a plugin's
        enabled state rebuilds it); when false they stay in the graph and pass audio through. */
    virtual bool shouldBypassedPluginsBeRemovedFromPlaybackGraph()  { return false; }

    /** When false, a beat is always a quarter note whatever the time signature. */
    virtual bool lengthOfOneBeatDependsOnTimeSignature()             { return true; }

    /** Lets an application change the MIDI a clip plays; the default plays the clip as it is. */
    virtual juce::MidiMessageSequence createPlaybackMidiSequence (const juce::MidiMessageSequence& sequence,
                                                                  MidiClip&)
    {
        return sequence;
    }
};

} // namespace daw
