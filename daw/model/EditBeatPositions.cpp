/*
 * Keeps an edit's clips and loop range on the same beats across a tempo change. noteBeatPositions
 * records, in beats of the old sequence, each clip's start, end and content start on every clip
 * track, plus both loop points. restoreBeatPositions turns those beats back into seconds with the
 * new sequence and moves whatever changed. restoreBeatPositions casts the snapshot it is given to
 * the derived type, so it must get one made by noteBeatPositions.
 */
#include "daw/model/Edit.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/EditUtilities.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/engine/Engine.h"

namespace daw
{

namespace
{
    /** The clips and the loop range of an edit, in beats of the map before a tempo change. */
    struct EditBeatSnapshot : public TempoSequenceOwner::BeatSnapshot
    {
        struct ClipBeats
        {
            Clip::Ptr clip;
            double start, end, contentStart;
        };

        std::vector<ClipBeats> clips;
        double loopStart = 0.0, loopEnd = 0.0;
    };
}

bool Edit::lengthOfOneBeatDependsOnTimeSignature() const
{
    return engine.getEngineBehaviour().lengthOfOneBeatDependsOnTimeSignature();
}

std::unique_ptr<TempoSequenceOwner::BeatSnapshot> Edit::noteBeatPositions (const tempo::Sequence& seq)
{
    auto snapshot = std::make_unique<EditBeatSnapshot>();

    for (auto* track : getClipTracks (*this))
    {
        for (auto* clip : track->getClips())
        {
            const auto pos = clip->getPosition();
            // The content start is where the clip's content begins on the timeline. A clip
            // starting at 4 s with an offset of 1 s gives 3 s, so the offset can be rebuilt after
            // the change.
            snapshot->clips.push_back ({ clip, seq.toBeats (pos.time.start), seq.toBeats (pos.time.end),
                                         seq.toBeats (pos.time.start - pos.offset) });
        }
    }

    const auto transport = state.getChildWithName ("TRANSPORT");
    // A missing loop point is read as 0 seconds.
    snapshot->loopStart = seq.toBeats ((double) transport.getProperty ("loopPoint1", 0.0));
    snapshot->loopEnd = seq.toBeats ((double) transport.getProperty ("loopPoint2", 0.0));
    return snapshot;
}

void Edit::restoreBeatPositions (const BeatSnapshot& noted, const tempo::Sequence& seq)
{
    const auto& snapshot = static_cast<const EditBeatSnapshot&> (noted);

    auto transport = state.getChildWithName ("TRANSPORT");
    // Loop points are written back only when the transport already has one, so an edit without a
    // loop does not gain both properties.
    if (transport.hasProperty ("loopPoint1") || transport.hasProperty ("loopPoint2"))
    {
        transport.setProperty ("loopPoint1", seq.toTime (snapshot.loopStart), nullptr);
        transport.setProperty ("loopPoint2", seq.toTime (snapshot.loopEnd), nullptr);
    }

    for (auto& c : snapshot.clips)
    {
        auto& clip = *c.clip;

        // Clips that are no longer on a track are skipped, as are clips whose "sync" property is
        // 1.
        if (clip.getClipTrack() == nullptr || (int) clip.state.getProperty ("sync", 0) == 1)
            continue;

        const auto old = clip.getPosition();
        const double start = seq.toTime (c.start), end = seq.toTime (c.end);

        // A clip whose start and end differences add up to 1 ms or less is left alone, so rounding
        // does not cause needless changes.
        if (std::abs (start - old.time.start) + std::abs (end - old.time.end) <= 0.001)
            continue;

        const bool isWave = dynamic_cast<AudioClipBase*> (&clip) != nullptr;

        // An AudioClipBase without autoTempo is only given its new start; the end from the
        // snapshot is not applied.
        if (isWave && ! (bool) clip.state.getProperty ("autoTempo", false))
        {
            clip.setStart (TimePosition::fromSeconds (start), false, true);
            continue;
        }

        const double contentStart = seq.toTime (c.contentStart);
        // Other clips get both ends, and an offset rebuilt from the content start and clamped at
        // 0. Content at 3 s with a new start of 5 s gives an offset of 2 s.
        clip.setPosition ({ TimeRange::between (start, end), juce::jmax (0.0, start - contentStart) });
    }
}

} // namespace daw
