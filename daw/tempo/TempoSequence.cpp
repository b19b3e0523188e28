/*
 * Keeps an edit's tempo and time-signature changes as TEMPO and TIMESIG children of a ValueTree,
 * wraps them on request in setting objects, and builds from them a cached tempo::Sequence for beat
 * and time conversion. Each change that moves tempos is bracketed by beginRemap, which has the
 * owner note beat positions against the current map, and endRemap, which calls invalidate and has
 * the owner restore those positions against the map getInternalSequence then gives. setState swaps
 * in a new tree, fixes it up with normaliseState and drops the wrappers of the old one.
 */
#include "daw/tempo/TempoSequence.h"

namespace daw
{

//==============================================================================
double TempoSetting::getBpm() const           { return state.getProperty ("bpm", 120.0); }
double TempoSetting::getCurve() const         { return state.getProperty ("curve", 0.0); }
BeatPosition TempoSetting::getStartBeat() const { return BeatPosition::fromBeats (state.getProperty ("startBeat", 0.0)); }

void TempoSetting::setBpm (double bpm)
{
    // Taken before the property changes, so positions are noted against the old tempo.
    auto snapshot = sequence.beginRemap();
    state.setProperty ("bpm", juce::jlimit (20.0, 300.0, bpm), nullptr);
    sequence.endRemap (*snapshot);
}

//==============================================================================
TempoSequence::TempoSequence (TempoSequenceOwner& o) : owner (o) {}

TempoSequence::~TempoSequence()
{
    state.removeListener (this);
}

void TempoSequence::setState (const juce::ValueTree& newState, bool remapEdit)
{
    std::unique_ptr<RemapSnapshot> snapshot;

    if (remapEdit)
        snapshot = beginRemap();

    // Read from the old state, so a new tree with no TEMPO child starts at the tempo the old map
    // had at time 0; 120 when there was no state.
    const double bpmAtZero = state.isValid() ? getInternalSequence().getBpmAtTime (0.0) : 120.0;

    auto adopted = newState.isValid() ? newState : juce::ValueTree ("TEMPOSEQUENCE");

    auto& parent = owner.getTempoSequenceParent();

    // A ValueTree can have only one parent, so a tree held by another parent is copied rather than
    // moved.
    if (adopted.getParent().isValid() && adopted.getParent() != parent)
        adopted = adopted.createCopy();

    // The listener is added back only after normaliseState, so the fixes made there are not
    // reported to this object.
    state.removeListener (this);

    if (adopted != state)
    {
        const auto old = parent.getChildWithName ("TEMPOSEQUENCE");

        // An existing TEMPOSEQUENCE child is replaced at its own index; a tree without a parent is
        // appended; one already under the parent stays where it is.
        if (old.isValid() && old != adopted)
        {
            const auto index = parent.indexOf (old);
            parent.removeChild (old, nullptr);
            parent.addChild (adopted, index, nullptr);
        }
        else if (! adopted.getParent().isValid())
        {
            parent.appendChild (adopted, nullptr);
        }
    }

    state = adopted;
    normaliseState (bpmAtZero);
    state.addListener (this);
    invalidate();
    // Deletes the old tree's wrappers, so pointers returned earlier by getTempo or getTimeSig must
    // not be used after setState.
    tempoObjects.clear();
    timeSigObjects.clear();

    if (snapshot != nullptr)
        endRemap (*snapshot);
}

void TempoSequence::normaliseState (double bpmAtZero)
{
    // A missing tempo is added as a held change (curve 1) at the bpm from before.
    if (! state.getChildWithName ("TEMPO").isValid())
    {
        juce::ValueTree t ("TEMPO");
        t.setProperty ("startBeat", 0.0, nullptr);
        t.setProperty ("bpm", bpmAtZero, nullptr);
        t.setProperty ("curve", 1.0, nullptr);
        state.addChild (t, 0, nullptr);
    }

    if (! state.getChildWithName ("TIMESIG").isValid())
    {
        juce::ValueTree s ("TIMESIG");
        s.setProperty ("numerator", 4, nullptr);
        s.setProperty ("denominator", 4, nullptr);
        s.setProperty ("startBeat", 0.0, nullptr);
        state.appendChild (s, nullptr);
    }

    // The first change of each kind starts at beat 0; later tempos never go back, later time
    // signatures start at least a beat after the one before.
    double lastTempo = -1.0, lastSig = -1.0;

    // Children are checked in tree order: tempos at 0, 8, 4 become 0, 8, 8, and signatures at 0,
    // 0.5, 3 become 0, 1, 3.
    for (auto child : state)
    {
        if (child.hasType ("TEMPO"))
        {
            const double b = lastTempo < 0.0 ? 0.0 : juce::jmax (lastTempo, (double) child.getProperty ("startBeat", 0.0));
            if (! child.hasProperty ("startBeat") || (double) child.getProperty ("startBeat") != b)
                child.setProperty ("startBeat", b, nullptr);
            lastTempo = b;
        }
        else if (child.hasType ("TIMESIG"))
        {
            const double b = lastSig < 0.0 ? 0.0 : juce::jmax (lastSig + 1.0, (double) child.getProperty ("startBeat", 0.0));
            if (! child.hasProperty ("startBeat") || (double) child.getProperty ("startBeat") != b)
                child.setProperty ("startBeat", b, nullptr);
            lastSig = b;
        }
    }
}

namespace
{
    int countChildren (const juce::ValueTree& parent, const char* type)
    {
        int n = 0;

        for (auto child : parent)
            n += child.hasType (type) ? 1 : 0;

        return n;
    }

    /** The wrapper object of the index-th child of a type, made when first asked for. */
    template <class Setting>
    Setting* findOrMakeSetting (TempoSequence& owner, const juce::ValueTree& parent, const char* type,
                                int index, juce::OwnedArray<Setting>& objects)
    {
        int n = 0;

        for (auto child : parent)
        {
            // The index counts only children of the type, so a negative index or one past the last
            // gives nullptr.
            if (! child.hasType (type) || n++ != index)
                continue;

            // A wrapper is found by the tree it holds, so each child keeps one object across
            // calls; new ones stay owned by objects until setState clears them.
            for (auto* o : objects)
                if (o->state == child)
                    return o;

            return objects.add (new Setting (owner, child));
        }

        return nullptr;
    }
}

int TempoSequence::getNumTempos() const              { return countChildren (state, "TEMPO"); }
int TempoSequence::getNumTimeSigs() const            { return countChildren (state, "TIMESIG"); }
TempoSetting* TempoSequence::getTempo (int index)    { return findOrMakeSetting (*this, state, "TEMPO", index, tempoObjects); }
TimeSigSetting* TempoSequence::getTimeSig (int index) { return findOrMakeSetting (*this, state, "TIMESIG", index, timeSigObjects); }

TempoSetting* TempoSequence::insertTempo (BeatPosition beat, double bpm, float curve)
{
    auto snapshot = beginRemap();

    juce::ValueTree t ("TEMPO");
    t.setProperty ("startBeat", juce::jmax (0.0, beat.inBeats()), nullptr);
    t.setProperty ("bpm", juce::jlimit (20.0, 300.0, bpm), nullptr);
    t.setProperty ("curve", juce::jlimit (-1.0f, 1.0f, curve), nullptr);

    int index = 0, insertAt = state.getNumChildren();

    for (auto child : state)
    {
        // Goes before the first tempo starting strictly later, so a tempo already on the same beat
        // stays ahead of the new one, which as the last change on that beat is the one the map
        // keeps.
        if (child.hasType ("TEMPO") && (double) child.getProperty ("startBeat", 0.0) > beat.inBeats())
        {
            insertAt = index;
            break;
        }

        ++index;
    }

    state.addChild (t, insertAt, nullptr);
    endRemap (*snapshot);

    // Searched by tree rather than index, which also makes wrappers for each tempo up to the new
    // one.
    for (int i = 0; i < getNumTempos(); ++i)
        if (auto* setting = getTempo (i); setting->state == t)
            return setting;

    return nullptr;
}

const tempo::Sequence& TempoSequence::getInternalSequence() const
{
    // Built on first use from the current children, with the same defaults as the setting getters,
    // and reused while map is set.
    if (map == nullptr)
    {
        std::vector<tempo::TempoChange> tempos;
        std::vector<tempo::TimeSigChange> sigs;

        for (auto child : state)
        {
            if (child.hasType ("TEMPO"))
                tempos.push_back ({ (double) child.getProperty ("startBeat", 0.0),
                                    (double) child.getProperty ("bpm", 120.0),
                                    (double) child.getProperty ("curve", 0.0) });
            else if (child.hasType ("TIMESIG"))
                sigs.push_back ({ (double) child.getProperty ("startBeat", 0.0),
                                  (int) child.getProperty ("numerator", 4),
                                  (int) child.getProperty ("denominator", 4) });
        }

        map = std::make_unique<tempo::Sequence> (std::move (tempos), std::move (sigs),
                                                 owner.lengthOfOneBeatDependsOnTimeSignature());
    }

    return *map;
}

TimePosition TempoSequence::toTime (BeatPosition b) const   { return getInternalSequence().toTime (b); }
BeatPosition TempoSequence::toBeats (TimePosition t) const  { return getInternalSequence().toBeats (t); }

//==============================================================================
std::unique_ptr<TempoSequence::RemapSnapshot> TempoSequence::beginRemap() const
{
    // Must be called before the state changes, because it notes positions against the map of the
    // current tree.
    return owner.noteBeatPositions (getInternalSequence());
}

void TempoSequence::endRemap (const RemapSnapshot& snapshot)
{
    invalidate();
    owner.restoreBeatPositions (snapshot, getInternalSequence());
}

} // namespace daw
