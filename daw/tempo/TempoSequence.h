#pragma once

#include "daw/tempo/TempoMap.h"
#include "daw/tempo/TempoSequenceOwner.h"

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class TempoSequence;

/** One "TEMPO" child of the tempo sequence. */
class TempoSetting
{
public:
    TempoSetting (TempoSequence& s, const juce::ValueTree& v) : sequence (s), state (v) {}

    double getBpm() const;
    double getCurve() const;
    BeatPosition getStartBeat() const;

    /** Held within 20..300 bpm; the edit's clips are remapped to keep their beat positions. */
    void setBpm (double bpm);

    TempoSequence& sequence;
    juce::ValueTree state;
};

/** One "TIMESIG" child of the tempo sequence. */
class TimeSigSetting
{
public:
    TimeSigSetting (TempoSequence& s, const juce::ValueTree& v) : sequence (s), state (v) {}

    int getNumerator() const      { return state.getProperty ("numerator", 4); }
    BeatPosition getStartBeat() const { return BeatPosition::fromBeats (state.getProperty ("startBeat", 0.0)); }

    TempoSequence& sequence;
    juce::ValueTree state;
};

/** The edit's tempo and time-signature changes ("TEMPOSEQUENCE"), and conversions between beats
    and edit time. Conversions always see the tree as it is now: any change to the tree marks the
    map for rebuilding before the next conversion. Message thread only; the render graph takes a
    copy of the map (getInternalSequence) when it is built. */
class TempoSequence : private juce::ValueTree::Listener
{
public:
    explicit TempoSequence (TempoSequenceOwner&);
    ~TempoSequence() override;

    /** Adopts the tree (not a copy) as the sequence's state: adds a tempo and a time signature when
        missing, puts the first of each at beat 0 and keeps later ones in order. With remapEdit the
        clips and the loop range keep their positions in beats. */
    void setState (const juce::ValueTree&, bool remapEdit);
    const juce::ValueTree& getState() const   { return state; }

    int getNumTempos() const;
    int getNumTimeSigs() const;
    TempoSetting* getTempo (int index);
    TimeSigSetting* getTimeSig (int index);
    TempoSetting* insertTempo (BeatPosition, double bpm, float curve);

    TimePosition toTime (BeatPosition) const;
    BeatPosition toBeats (TimePosition) const;

    /** The current map; the reference stays valid until the next change of the sequence. */
    const tempo::Sequence& getInternalSequence() const;

    /** Called before a change that moves beats in time: everything that should keep its beat
        position is noted, and put back by the matching endRemap. */
    using RemapSnapshot = TempoSequenceOwner::BeatSnapshot;
    std::unique_ptr<RemapSnapshot> beginRemap() const;
    void endRemap (const RemapSnapshot&);

private:
    TempoSequenceOwner& owner;
    juce::ValueTree state;
    mutable std::unique_ptr<tempo::Sequence> map;
    juce::OwnedArray<TempoSetting> tempoObjects;
    juce::OwnedArray<TimeSigSetting> timeSigObjects;

    void normaliseState (double bpmAtZero);
    void invalidate()    { map.reset(); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { invalidate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { invalidate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { invalidate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                  { invalidate(); }
};

} // namespace daw
