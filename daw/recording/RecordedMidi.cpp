#include "daw/recording/RecordedMidi.h"

namespace daw
{

std::optional<MidiTake> fitRecordedMidi (const juce::MidiMessageSequence& recorded,
                                         double recordedStart, double recordedEnd,
                                         bool punchInOut, double loopStart, double loopEnd, int channel)
{
    double start = recordedStart;
    double end = recordedEnd;

    if (punchInOut && start < loopEnd)
    {
        if (end <= loopStart)
            return std::nullopt;

        start = std::max (start, loopStart);
        end = std::min (std::max (end, start + 0.1), loopEnd);
    }

    end = std::max (end, start + 0.1);

    juce::MidiMessageSequence source (recorded);
    source.sort();
    source.updateMatchedPairs();

    MidiTake take;

    for (int i = 0; i < source.getNumEvents(); ++i)
    {
        auto* holder = source.getEventPointer (i);
        auto message = holder->message;
        const double t = message.getTimeStamp();

        if (message.isNoteOn())
        {
            const bool hasOff = holder->noteOffObject != nullptr;
            const double offTime = hasOff ? holder->noteOffObject->message.getTimeStamp() : end;

            if (t > end || (t < start && offTime <= start))
                continue;

            auto on = message.withTimeStamp (std::max (t, start));
            const double clippedOff = std::min (offTime, end);
            auto off = hasOff ? holder->noteOffObject->message.withTimeStamp (clippedOff)
                              : juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber()).withTimeStamp (clippedOff);
            take.events.addEvent (on);
            take.events.addEvent (off);
        }
        else if (message.isNoteOff())
        {
            continue;   // placed together with its note-on above; an unmatched one has nothing to end
        }
        else if (t >= start && t <= end)
        {
            take.events.addEvent (message);
        }
    }

    if (take.events.getNumEvents() == 0)
        return std::nullopt;

    take.events.sort();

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

    for (auto* e : take.events)
        if (e->message.getChannel() > 0)
            e->message.setChannel (channel);

    take.events.updateMatchedPairs();
    take.start = start;
    take.end = end;
    take.channel = channel;
    return take;
}

} // namespace daw
