/*
 * Builds a three-track edit where tracks 1 and 2 feed track 0, so MIDI on either plays the sine
 * synth there. Its helpers put a plugin first in a track's chain and add a clip holding one note
 * that spans given times in seconds.
 */
#pragma once

#include "DawTestHelpers.h"
#include "TestPlugins.h"

namespace daw::test
{

/** Track 0 holds the sine synth; tracks 1 and 2 are MIDI tracks routed to it. */
struct SynthEdit : public EditFixture
{
    SynthEdit()
    {
        registerTestPlugins (*engine);
        edit->ensureNumberOfAudioTracks (3);
        // Null if the plugin made is not a SineSynth; the track's plugin list holds the plugin
        // itself.
        synth = dynamic_cast<SineSynth*> (addPlugin (track (0), SineSynth::xmlTypeName).get());
        track (1).getOutput().setOutputToTrack (&track (0));
        track (2).getOutput().setOutputToTrack (&track (0));
    }

    Plugin::Ptr addPlugin (AudioTrack& t, const char* type)
    {
        auto p = edit->getPluginCache().createNewPlugin (type, {});
        // Index 0 puts the plugin first in the track's chain.
        t.pluginList.insertPlugin (p, 0, nullptr);
        return p;
    }

    MidiClip* addNoteClip (AudioTrack& t, double start, double end, int note, int channel)
    {
        auto clip = t.insertClipWithState ({}, "notes", TrackItem::Type::midi,
                                           { TimeRange::between (start, end), 0.0 }, false, false);
        auto* midi = dynamic_cast<MidiClip*> (clip.get());
        midi->getSequence().setMidiChannel (channel);
        // The length comes from the tempo map, so the note fills start to end even across tempo
        // changes. For example, 0 to 2 s at 120 bpm is 4 beats.
        const auto lengthBeats = edit->tempoSequence.toBeats (TimePosition::fromSeconds (end)).inBeats()
                                  - edit->tempoSequence.toBeats (TimePosition::fromSeconds (start)).inBeats();
        midi->getSequence().addNote (note, BeatPosition::fromBeats (0.0), BeatDuration::fromBeats (lengthBeats), 100);
        return midi;
    }

    SineSynth* synth = nullptr;
};

} // namespace daw::test
