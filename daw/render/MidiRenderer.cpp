/*
 * Builds a type-1 Standard MIDI file from the MIDI clips of chosen audio tracks over a time range.
 * Edit seconds become ticks through the tempo map, measured from the beat at the range start. A
 * tempo track comes first, then one track per chosen, unmuted audio track that has events in
 * range, sorted and note-paired. The file is written under a hidden temporary name and then moved
 * onto the target.
 */
#include "daw/render/MidiRenderer.h"
#include "daw/graph/MidiEventList.h"
#include "daw/model/Edit.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/EditUtilities.h"
#include "daw/model/MidiClip.h"
#include "daw/MidiSequences.h"

namespace daw
{

namespace
{
    // One quarter note is 960 ticks.
    constexpr int ticksPerQuarterNote = 960;
}

bool renderMidiFile (const juce::File& file, Edit& edit, TimeRange range, const juce::BigInteger& tracksToDo)
{
    const auto& tempoMap = edit.tempoSequence.getInternalSequence();
    const double startBeat = tempoMap.toBeats (range.start);
    // Example: with the range starting at beat 4, an event at beat 5.5 lands at (5.5 - 4) * 960 =
    // 1440 ticks.
    auto ticksAt = [&] (double seconds) { return (tempoMap.toBeats (seconds) - startBeat) * ticksPerQuarterNote; };

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);

    juce::MidiMessageSequence tempoTrack;

    for (auto& section : tempoMap.getSections())
    {
        // Sections are taken in order, and the first one starting at or past the range end stops
        // the loop.
        if (section.startTime >= range.end)
            break;

        // MIDI tempo is given in microseconds per quarter note, so 120 bpm becomes 500000.
        auto tempo = juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / section.bpm));
        // A section that began before the range start is clamped to tick 0, so the tempo in force
        // at the start is still written.
        tempo.setTimeStamp (juce::jmax (0.0, ticksAt (section.startTime)));
        tempoTrack.addEvent (tempo);
    }

    midiFile.addTrack (tempoTrack);
    bool anyMidi = false;
    const auto allTracks = getAllTracks (edit);

    for (int i = 0; i < allTracks.size(); ++i)
    {
        auto* track = dynamic_cast<AudioTrack*> (allTracks[i]);

        // Bit i of tracksToDo refers to the i-th entry of getAllTracks, whatever kind of track
        // that is.
        if (track == nullptr || ! tracksToDo[i] || track->isMuted (true))
            continue;

        std::vector<juce::MidiMessage> messages;

        for (auto* clip : track->getClips())
        {
            auto* midiClip = dynamic_cast<MidiClip*> (clip);

            if (midiClip == nullptr)
                continue;

            const auto events = MidiEventList::fromClip (*midiClip, tempoMap);

            for (int e = 0; e < events.size(); ++e)
            {
                const auto& event = events[e];

                // Both range ends are inclusive, and events that carry long data are left out.
                if (event.time < range.start || event.time > range.end || event.longDataIndex >= 0)
                    continue;

                messages.emplace_back (event.data.data(), event.size, ticksAt (event.time));
            }
        }

        if (messages.empty())
            continue;

        // Paired for the note-offs a repeated note needs; the file takes a copy, which need not
        // look for the pairs again.
        auto sequence = sequenceInTimeOrder (std::move (messages));
        matchNotePairs (sequence);
        midiFile.addTrack (withoutNotePairs (sequence));
        anyMidi = true;
    }

    // With no MIDI in range, no file is created at all.
    if (! anyMidi)
        return false;

    if (! file.getParentDirectory().isDirectory())
        return false;

    // Written beside the target under a hidden name and renamed in one step once complete, so
    // the target never holds half a file.
    const auto partial = juce::TemporaryFile (file, juce::TemporaryFile::useHiddenFile).getFile();
    bool written = false;

    {
        juce::FileOutputStream out (partial);
        // The 1 asks for a type-1 file.
        written = out.openedOk() && midiFile.writeTo (out, 1);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    // If the write or the rename fails, the hidden file is removed and the target keeps whatever
    // it held before.
    if (written && partial.replaceFileIn (file))
        return true;

    partial.deleteFile();
    return false;
}

} // namespace daw
