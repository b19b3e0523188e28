/*
 * Wraps a clip's state tree. Every getter reads a property with a default, and every setter writes
 * it back with no undo manager. setStart and setEnd both go through setPosition, which clamps
 * start, length and offset and then has the owning track re-sort its clip states.
 */
#include "daw/model/Clip.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/Edit.h"

namespace daw
{

Clip::Clip (ClipTrack& t, const juce::ValueTree& v)
    : edit (t.edit), state (v), track (&t)
{
}

Clip::~Clip()
{
    notifyListenersOfDeletion();
}

juce::String Clip::getName() const          { return state.getProperty ("name").toString(); }
void Clip::setName (const juce::String& n)  { state.setProperty ("name", n, nullptr); }

juce::Colour Clip::getColour() const
{
    return state.hasProperty ("colour") ? juce::Colour::fromString (state.getProperty ("colour").toString())
                                        : getDefaultColour();
}

void Clip::setColour (juce::Colour c)
{
    state.setProperty ("colour", c.toString(), nullptr);
}

ClipPosition Clip::getPosition() const
{
    const double start = state.getProperty ("start", 0.0);
    const double length = state.getProperty ("length", 0.0);
    const double offset = state.getProperty ("offset", 0.0);
    // A negative stored length or offset reads as zero, e.g. start 2 with length -1 gives the
    // empty range 2 to 2.
    return { TimeRange::between (start, start + juce::jmax (0.0, length)), juce::jmax (0.0, offset) };
}

void Clip::setPosition (ClipPosition pos)
{
    // Start is clamped first and the length is measured from the clamped start, so a clip pushed
    // below zero keeps its end: start -1, end 3 stores start 0, length 3.
    const auto start = juce::jlimit (0.0, Edit::maximumLength, pos.time.start);
    state.setProperty ("start", start, nullptr);
    state.setProperty ("length", juce::jmax (0.0, pos.time.end - start), nullptr);
    state.setProperty ("offset", juce::jmax (0.0, pos.offset), nullptr);

    if (track != nullptr)
        track->sortClipStates();
}

void Clip::setStart (TimePosition newStart, bool /*preserveSync*/, bool keepLength)
{
    auto pos = getPosition();
    const auto length = pos.time.end - pos.time.start;
    pos.time.start = newStart.inSeconds();

    // Without keepLength the old end stays put, and the jmax below stops a start moved past that
    // end from giving a negative length.
    if (keepLength)
        pos.time.end = pos.time.start + length;

    pos.time.end = juce::jmax (pos.time.start, pos.time.end);
    setPosition (pos);
}

void Clip::setEnd (TimePosition newEnd, bool)
{
    auto pos = getPosition();
    pos.time.end = juce::jmax (pos.time.start, newEnd.inSeconds());
    setPosition (pos);
}

TimePosition Clip::getContentStartTime() const
{
    const auto pos = getPosition();
    // Offset is how far into its content the clip begins, so start 10 with offset 4 puts the
    // content start at 6.
    return TimePosition::fromSeconds (pos.time.start - pos.offset);
}

void Clip::removeFromParentTrack()
{
    if (track != nullptr)
        track->removeClip (*this);
}

bool Clip::isClipState (const juce::ValueTree& v)
{
    return isClipState (v.getType());
}

bool Clip::isClipState (const juce::Identifier& type)
{
    static const juce::Identifier types[] = { "AUDIOCLIP", "MIDICLIP", "MARKERCLIP", "STEPCLIP", "CHORDCLIP",
                                              "ARRANGERCLIP", "EDITCLIP", "CONTAINERCLIP", "CLIP" };

    for (auto& t : types)
        if (type == t)
            return true;

    return false;
}

} // namespace daw
