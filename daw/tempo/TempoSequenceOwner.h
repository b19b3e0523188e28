#pragma once

#include "daw/tempo/TempoMap.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace daw
{

/** What a tempo sequence needs from the edit that owns it. The sequence knows nothing of clips or
    transports; the owner keeps them at their beats when the tempo changes. */
class TempoSequenceOwner
{
public:
    /** Whatever the owner noted before a tempo change, to put back after it. */
    struct BeatSnapshot
    {
        virtual ~BeatSnapshot() = default;
    };

    virtual ~TempoSequenceOwner() = default;

    /** The tree that holds the sequence's "TEMPOSEQUENCE" child. */
    virtual juce::ValueTree& getTempoSequenceParent() = 0;

    virtual bool lengthOfOneBeatDependsOnTimeSignature() const = 0;

    /** Notes, in the beats of the map before the change, where everything that keeps its beat
        position lies. */
    virtual std::unique_ptr<BeatSnapshot> noteBeatPositions (const tempo::Sequence& before) = 0;

    /** Moves what noteBeatPositions noted to the same beats of the changed map. */
    virtual void restoreBeatPositions (const BeatSnapshot&, const tempo::Sequence& after) = 0;
};

} // namespace daw
