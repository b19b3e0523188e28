/*
 * Turns a MIDI clip's stored notes, controllers and system exclusive entries into a flat,
 * time-ordered event list that the audio thread can copy from. createPlaybackMidiSequence reads
 * the clip's state children, converts beats to edit seconds through the tempo map and limits them
 * to the clip's range. fromClip packs that sequence into compact events and sorts them.
 * setSampleRate must then give every event its sample position before copyRange, which
 * binary-searches on that position, is called.
 */
#include "daw/graph/MidiEventList.h"
#include "daw/recording/PunchWindow.h"
#include "daw/MidiMessageArray.h"
#include "daw/MidiSequences.h"
#include "daw/model/MidiClip.h"
#include "daw/tempo/TempoMap.h"
#include "daw/model/Edit.h"
#include "daw/engine/Engine.h"

namespace daw
{

namespace
{
    // Notes this long or shorter, in beats, are not played.
    constexpr double shortestPlayedNoteBeats = 0.00001;

    // Stored values are on a 14-bit scale: 7-bit messages take value / 128 (8192 gives 64), while
    // the pitch wheel takes the whole 0..16383 range. Aftertouch takes its note from metadata.
    // Other types from 0 to 127 become controller numbers, and anything else returns a default
    // message.
    juce::MidiMessage controlMessage (int channel, int type, int value, int metadata)
    {
        switch (type)
        {
            case MidiList::controlProgramChange:    return juce::MidiMessage::programChange (channel, juce::jlimit (0, 127, value / 128));
            case MidiList::controlPitchWheel:       return juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, value));
            case MidiList::controlAftertouch:       return juce::MidiMessage::aftertouchChange (channel, juce::jlimit (0, 127, metadata), juce::jlimit (0, 127, value / 128));
            case MidiList::controlChannelPressure:  return juce::MidiMessage::channelPressureChange (channel, juce::jlimit (0, 127, value / 128));
            default: break;
        }

        if (juce::isPositiveAndBelow (type, 128))
            return juce::MidiMessage::controllerEvent (channel, type, juce::jlimit (0, 127, value / 128));

        return {};
    }
}

void MidiEventList::add (double time, const juce::uint8* bytes, int size)
{
    // A zero or negative size adds nothing.
    if (size <= 0)
        return;

    Event e;
    e.time = time;
    e.size = size;

    // Messages of up to 8 bytes are stored inline. Longer ones go into longData, and the event
    // keeps their index there instead.
    if (size <= (int) e.data.size())
    {
        std::copy (bytes, bytes + size, e.data.begin());
    }
    else
    {
        e.longDataIndex = (int) longData.size();
        longData.emplace_back (bytes, bytes + size);
    }

    events.push_back (e);
}

void MidiEventList::sort()
{
    // At one instant, note-offs go first so that a repeated note is not cut by its predecessor.
    auto rank = [] (const Event& e) { return (e.size == 3 && (e.data[0] & 0xf0) == 0x90 && e.data[2] > 0) ? 1 : 0; };

    // The sort is stable, so events with the same time and rank keep the order in which they were
    // added.
    std::stable_sort (events.begin(), events.end(), [&] (const Event& a, const Event& b)
    {
        if (a.time != b.time)
            return a.time < b.time;

        return rank (a) < rank (b);
    });
}

juce::MidiMessageSequence createPlaybackMidiSequence (MidiClip& clip, const tempo::Sequence& tempoMap)
{
    // Collected in edit seconds, then handed to the engine behaviour, which may change it. They
    // are put in order once: adding a note's end in its place would look back past every later
    // event.
    std::vector<juce::MidiMessage> collected;

    // A muted clip gives an empty sequence without consulting the engine behaviour.
    if (clip.isMuted())
        return {};

    const auto pos = clip.getPosition();
    const double clipStart = pos.time.start, clipEnd = pos.time.end;
    auto& sequence = clip.getSequence();
    // The channel is at least 1, so a sequence channel of 0 plays on channel 1.
    const int channel = juce::jmax (1, sequence.getMidiChannel().getChannelNumber());
    // The beat at which the sequence's beat 0 falls, found by subtracting the offset from the clip
    // start. For a clip at 10 s with an offset of 2 s, the content starts at the beat of 8 s, and
    // a note at beat b plays at contentStartBeat + b.
    const double contentStartBeat = tempoMap.toBeats (clipStart - pos.offset);

    auto addMessage = [&] (double time, juce::MidiMessage m)
    {
        m.setTimeStamp (time);
        collected.push_back (std::move (m));
    };

    for (auto child : sequence.state)
    {
        if (child.hasType ("NOTE"))
        {
            const double b = child.getProperty ("b", 0.0), l = child.getProperty ("l", 0.0);

            // Notes marked muted ("m") are skipped as well as too-short ones.
            if (l <= shortestPlayedNoteBeats || (bool) child.getProperty ("m", false))
                continue;

            const double on = tempoMap.toTime (contentStartBeat + b);
            const double off = tempoMap.toTime (contentStartBeat + b + l);

            // Only notes entirely outside the clip are dropped; notes that overlap it are trimmed
            // below.
            if (off <= clipStart || on >= clipEnd)
                continue;

            const int note = juce::jlimit (0, 127, (int) child.getProperty ("p", 60));
            // Velocity is held at 1 or above, since a note-on with velocity 0 would act as a
            // note-off.
            const auto velocity = (juce::uint8) juce::jlimit (1, 127, (int) child.getProperty ("v", 100));
            // Notes are trimmed to the clip: with a clip from 4 to 8 s, a note from 3 to 5 s plays
            // from 4 to 5 s.
            addMessage (juce::jmax (on, clipStart), juce::MidiMessage::noteOn (channel, note, velocity));
            addMessage (juce::jmin (off, clipEnd), juce::MidiMessage::noteOff (channel, note));
        }
        else if (child.hasType ("CONTROL"))
        {
            const double time = tempoMap.toTime (contentStartBeat + (double) child.getProperty ("b", 0.0));

            // Unlike notes, controllers and system exclusive messages must lie within [clipStart,
            // clipEnd) to play.
            if (time < clipStart || time >= clipEnd)
                continue;

            auto m = controlMessage (channel, child.getProperty ("type", 0), child.getProperty ("val", 0),
                                     child.getProperty ("metadata", 0));

            // Only channel messages with data are kept, so anything controlMessage could not map
            // is filtered out here.
            if (m.getRawDataSize() > 0 && ! m.isSysEx() && m.getChannel() > 0)
                addMessage (time, m);
        }
        else if (child.hasType ("SYSEX"))
        {
            const double time = tempoMap.toTime (contentStartBeat + (double) child.getProperty ("time", 0.0));

            if (time < clipStart || time >= clipEnd)
                continue;

            juce::MemoryBlock bytes;
            // The bytes are stored as a hex string; if it yields no bytes, nothing is added.
            bytes.loadFromHexString (child.getProperty ("data").toString());

            if (bytes.getSize() > 0)
                addMessage (time, juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
        }
    }

    // The collected messages are put in time order once, before the engine behaviour gets them.
    return clip.edit.engine.getEngineBehaviour().createPlaybackMidiSequence (sequenceInTimeOrder (std::move (collected)), clip);
}

MidiEventList MidiEventList::fromClip (MidiClip& clip, const tempo::Sequence& tempoMap)
{
    MidiEventList list;

    // Timestamps stay in edit seconds here; sample positions come later from setSampleRate.
    for (const auto* e : createPlaybackMidiSequence (clip, tempoMap))
        list.add (e->message.getTimeStamp(), e->message.getRawData(), e->message.getRawDataSize());

    // Sorting here applies the note-off-first rule at equal times, whatever order the behaviour's
    // sequence had.
    list.sort();
    return list;
}

void MidiEventList::setSampleRate (double sampleRate)
{
    // Call this after sort and before copyRange, whose binary search relies on the samples being
    // in order.
    for (auto& e : events)
        e.sample = toSamples (e.time, sampleRate);
}

void MidiEventList::copyRange (juce::int64 firstSample, int numSamples, MidiMessageArray& dest) const noexcept
{
    // Finds the first event at or after firstSample.
    auto first = std::lower_bound (events.begin(), events.end(), firstSample,
                                   [] (const Event& e, juce::int64 s) { return e.sample < s; });
    const auto end = firstSample + numSamples;

    for (auto it = first; it != events.end() && it->sample < end; ++it)
    {
        const auto* bytes = it->longDataIndex >= 0 ? longData[(size_t) it->longDataIndex].data() : it->data.data();
        // Timestamps are offsets within the block: an event at sample 1030, copied for a block
        // starting at 1024, is stamped 6.
        dest.add (bytes, it->size, (double) (it->sample - firstSample));
    }
}

} // namespace daw
