#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace daw
{

class MidiClip;
class MidiMessageArray;
namespace tempo { class Sequence; }

/** What the clip plays, as messages at edit seconds: its notes (not muted, longer than 0.00001
    beats; those reaching past the clip end there), controllers and system exclusive messages, all
    on its sequence's channel, as changed by EngineBehaviour::createPlaybackMidiSequence. Message
    thread. */
juce::MidiMessageSequence createPlaybackMidiSequence (MidiClip&, const tempo::Sequence&);

/** The MIDI one clip plays, compiled into edit-time order when a graph is built, so the audio
    thread only copies messages out of it. */
class MidiEventList
{
public:
    struct Event
    {
        double time = 0.0;            // edit seconds
        juce::int64 sample = 0;       // edit time in samples at the rate of setSampleRate()
        int size = 0;
        std::array<juce::uint8, 8> data {};
        int longDataIndex = -1;       // system exclusive bytes, kept in longData
    };

    MidiEventList() = default;

    /** The clip's playback sequence (createPlaybackMidiSequence), compiled. */
    static MidiEventList fromClip (MidiClip&, const tempo::Sequence&);

    void add (double time, const juce::uint8* bytes, int size);
    void sort();

    /** Places every event on a sample of the graph's rate. Counting in whole samples means that
        consecutive blocks never drop or repeat an event that lies on their border. */
    void setSampleRate (double sampleRate);

    /** Audio thread: adds the events on samples [firstSample, firstSample + numSamples) of edit
        time to the array, stamped from 0 for the first of them. */
    void copyRange (juce::int64 firstSample, int numSamples, MidiMessageArray&) const noexcept;

    int size() const noexcept   { return (int) events.size(); }
    const Event& operator[] (int i) const noexcept  { return events[(size_t) i]; }

private:
    std::vector<Event> events;
    std::vector<std::vector<juce::uint8>> longData;
};

} // namespace daw
