#pragma once

#include "daw/daw.h"

/** How the engine wants the multitrack layer to behave: bypassed plugins leave the playback graph,
    and a beat is always a quarter note, so every beat conversion counts crotchets. */
class TembrelEngineBehaviour : public daw::EngineBehaviour
{
public:
    bool shouldBypassedPluginsBeRemovedFromPlaybackGraph() override   { return true; }
    bool lengthOfOneBeatDependsOnTimeSignature() override             { return false; }

    juce::MidiMessageSequence createPlaybackMidiSequence (const juce::MidiMessageSequence& sequence,
                                                          daw::MidiClip& clip) override
    {
        return daw::EngineBehaviour::createPlaybackMidiSequence (sequence, clip);
    }
};
