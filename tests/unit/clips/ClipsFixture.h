#pragma once

#include "FacadeFixture.h"

#include "support/SignalMeasures.h"

#include "daw/model/Edit.h"
#include "daw/model/MidiClip.h"

#include <string>
#include <vector>

namespace clipstests
{
    /** A whole engine driven by request texts, as the control server drives it, with the song's
        synthesisers playing the generated sine SoundFont on a test device. */
    struct ClipsFixture : public facadetests::FacadeFixture
    {
        ClipsFixture();

        /** The reply to one request text. */
        std::string send (const std::string& json);

        /** Plays the song from protocol time 0 for the given seconds and returns both output
            channels. */
        juce::AudioBuffer<float> playSong (double seconds);

        /** Every clip state of every track of the edit as XML, to see that nothing changed. */
        static juce::String clipStates (const daw::Edit&);
        static int numClips (const daw::Edit&);

        daw::Edit& song()       { return facade->song(); }
        daw::Edit& listener()   { return facade->listener(); }

        static constexpr double rate = 48000.0;
    };

    /** The Base64 text of a Standard MIDI File. */
    std::string base64Of (const juce::MidiFile&);
    std::string base64Of (const void* data, size_t size);

    /** A file whose track 0 holds the tempo changes and track 1 the notes, at ticks of 480 per
        quarter note. Notes are {key, start beat, length in beats}. */
    struct FileNote { int key; double beat; double length; };
    juce::MidiFile makeMidiFile (const std::vector<std::pair<double, double>>& tempoChanges,
                                 const std::vector<FileNote>& notes, int channel);

    /** A clip state with notes {key, start beat, length in beats}, velocity 100. */
    std::string noteListClip (const std::vector<FileNote>& notes, double lengthSeconds);

    /** Seconds from the start of the buffer to the first sample louder than -40 dB at or after
        `from` seconds; -1 when there is none. */
    double onsetAfter (const juce::AudioBuffer<float>&, double from);

    /** RMS of channel 0 (or the given channel) over [from, to) seconds. */
    double levelBetween (const juce::AudioBuffer<float>&, double from, double to, int channel = 0);

    /** Pitch of channel 0 over [from, to) seconds. */
    double pitchBetween (const juce::AudioBuffer<float>&, double from, double to);

    double frequencyOfKey (double key);
}
