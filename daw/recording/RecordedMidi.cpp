/*
 * Turns a recorded MIDI sequence into a take covering the recorded span, cut to the loop when
 * punching in and out. The span is fixed first. Events are then sorted and their notes re-paired
 * so each note-on can find its note-off. Notes that overlap the span are kept, clipped to it,
 * along with other events that fall inside it. The kept events are put in time order and moved to
 * one channel, and their pairs are matched again. Nothing is returned when the span is empty of
 * events or lies wholly before the loop.
 */
#include "daw/recording/RecordedMidi.h"
#include "daw/MidiSequences.h"

namespace daw
{

std::optional<MidiTake> fitRecordedMidi (const juce::MidiMessageSequence& recorded,
                                         double recordedStart, double recordedEnd,
                                         bool punchInOut, double loopStart, double loopEnd, int channel)
{
    double start = recordedStart;
    double end = recordedEnd;

    // The punch window applies only when the recording began before the loop's end. Recording
    // 2..10 against a loop of 4..8 gives 4..8.
    if (punchInOut && start < loopEnd)
    {
        if (end <= loopStart)
            return std::nullopt;

        start = std::max (start, loopStart);
        end = std::min (std::max (end, start + 0.1), loopEnd);
    }

    // Every take lasts at least 0.1 s; recording 3.0..3.02 gives 3.0..3.1.
    end = std::max (end, start + 0.1);

    auto source = withoutNotePairs (recorded);
    source.sort();
    // Re-pairs the notes after sorting, so that noteOffObject, read below, leads from each note-on
    // to its note-off.
    matchNotePairs (source);

    // Collected first and put in order once: a note's end may lie after many later events.
    std::vector<juce::MidiMessage> kept;

    for (int i = 0; i < source.getNumEvents(); ++i)
    {
        auto* holder = source.getEventPointer (i);
        auto message = holder->message;
        const double t = message.getTimeStamp();

        if (message.isNoteOn())
        {
            const bool hasOff = holder->noteOffObject != nullptr;
            // A note-on with no note-off is held until the end of the span.
            const double offTime = hasOff ? holder->noteOffObject->message.getTimeStamp() : end;

            // Drops notes that start after the end or finish by the start. A note held across the
            // start begins at the start instead.
            if (t > end || (t < start && offTime <= start))
                continue;

            auto on = message.withTimeStamp (std::max (t, start));
            const double clippedOff = std::min (offTime, end);
            auto off = hasOff ? holder->noteOffObject->message.withTimeStamp (clippedOff)
                              : juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber()).withTimeStamp (clippedOff);
            kept.push_back (on);
            kept.push_back (off);
        }
        else if (message.isNoteOff())
        {
            continue;   // placed together with its note-on above; an unmatched one has nothing to end
        }
        else if (t >= start && t <= end)
        {
            kept.push_back (message);
        }
    }

    if (kept.empty())
        return std::nullopt;

    MidiTake take;
    take.events = sequenceInTimeOrder (std::move (kept));

    // A channel outside 1..16 is replaced by the channel of the first event that has one, or by 1
    // when no event has a channel.
    if (channel < 1 || channel > 16)
    {
        channel = 1;

        for (auto* e : take.events)
        {
            if (e->message.getChannel() > 0)
            {
                channel = e->message.getChannel();
                break;
            }
        }
    }

    // Events with channel 0 (those without a channel) are left as they are.
    for (auto* e : take.events)
        if (e->message.getChannel() > 0)
            e->message.setChannel (channel);

    // The events were rebuilt, so note-ons and note-offs are linked again.
    matchNotePairs (take.events);
    take.start = start;
    take.end = end;
    take.channel = channel;
    return take;
}

} // namespace daw
