/*
 * Keeps the clip objects of one track in step with the clip children of its value tree.
 * Construction builds an object for each playable clip tree, and insertion, splitting and region
 * deletion change the tree and the object list together. After each insertion or split, the clip
 * trees are re-sorted by start. Clips are held by reference count, so removal and destruction
 * detach each clip from the track before the track lets it go.
 */
#include "daw/model/ClipTrack.h"
#include "daw/model/Edit.h"
#include "daw/model/MidiClip.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/engine/Engine.h"

namespace daw
{

namespace
{
    // Any kind not listed, including unknown, falls back to a "MIDICLIP" tree.
    juce::Identifier treeTypeFor (TrackItem::Type type)
    {
        switch (type)
        {
            case TrackItem::Type::wave:      return "AUDIOCLIP";
            case TrackItem::Type::midi:      return "MIDICLIP";
            case TrackItem::Type::edit:      return "EDITCLIP";
            case TrackItem::Type::step:      return "STEPCLIP";
            case TrackItem::Type::marker:    return "MARKERCLIP";
            case TrackItem::Type::chord:     return "CHORDCLIP";
            case TrackItem::Type::arranger:  return "ARRANGERCLIP";
            case TrackItem::Type::unknown:   break;
        }

        return "MIDICLIP";
    }

    double startOf (const juce::ValueTree& v)   { return v.getProperty ("start", 0.0); }

    /** Splitting needs the point at least this far inside the clip. */
    constexpr double minimumSplitDistance = 0.001;
}

// Clip objects exist from construction on, so getClips and getNumClips reflect the saved tree at
// once.
ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v) : Track (e, v)
{
    createClipObjects();
}

ClipTrack::~ClipTrack()
{
    // Each clip is detached before the array releases its reference.
    for (auto* c : clips)
        c->detachFromTrack();
}

void ClipTrack::createClipObjects()
{
    for (auto child : state)
        if (Clip::isClipState (child))
            createClipObject (child);
}

// Only "MIDICLIP" and "AUDIOCLIP" trees get an object; for any other type null is returned and
// nothing is added.
Clip* ClipTrack::createClipObject (const juce::ValueTree& v)
{
    Clip::Ptr clip;

    if (v.hasType ("MIDICLIP"))
        clip = new MidiClip (*this, v);
    else if (v.hasType ("AUDIOCLIP"))
        clip = new WaveAudioClip (*this, v);
    else
        return nullptr;    // other clip kinds stay in the tree but do not play

    // The array's reference keeps the clip alive once the local pointer goes out of scope.
    clips.add (clip);
    return clip.get();
}

juce::Array<Clip*> ClipTrack::getClips() const
{
    juce::Array<Clip*> result;

    for (auto* c : clips)
        result.add (c);

    // Ordered by the "start" property of each tree; the stable sort keeps list order for clips
    // that share a start.
    std::stable_sort (result.begin(), result.end(),
                      [] (Clip* a, Clip* b) { return startOf (a->state) < startOf (b->state); });
    return result;
}

double ClipTrack::getLengthOfClips() const
{
    double end = 0.0;

    for (auto* c : clips)
        end = juce::jmax (end, c->getPosition().time.end);

    return end;
}

// Only sets properties that are absent, so a copied or prepared state keeps its own values.
void ClipTrack::applyInsertionDefaults (juce::ValueTree& v)
{
    if (v.hasType ("MIDICLIP") || v.hasType ("AUDIOCLIP") || v.hasType ("EDITCLIP"))
        if (! v.hasProperty ("sync"))
            v.setProperty ("sync", 0, nullptr);

    if (v.hasType ("AUDIOCLIP"))
    {
        if (! v.hasProperty ("autoCrossfade"))
            v.setProperty ("autoCrossfade", false, nullptr);
        if (! v.hasProperty ("proxyAllowed"))
            v.setProperty ("proxyAllowed", true, nullptr);
        if (! v.hasProperty ("resamplingQuality"))
            v.setProperty ("resamplingQuality", "lagrange", nullptr);
    }
}

Clip::Ptr ClipTrack::insertClipWithState (juce::ValueTree v, const juce::String& name, TrackItem::Type type,
                                          ClipPosition position, bool deleteExistingClips, bool)
{
    // The end is held within [start, maximumLength], so a reversed range gives a zero length
    // rather than a negative one.
    if (position.time.start >= Edit::maximumLength)
        return {};

    position.time.end = juce::jmin (position.time.end, Edit::maximumLength);
    position.time.end = juce::jmax (position.time.end, position.time.start);

    if (deleteExistingClips)
        deleteRegion (position.time);

    // Checked after deleteRegion, which may have freed room.
    if (clips.size() >= maxNumClips)
    {
        edit.engine.getUIBehaviour().showWarningMessage ("Can't add any more clips to this track!");
        return {};
    }

    // Without a given state a fresh tree of the item's type is made.
    if (! v.isValid())
        v = juce::ValueTree (treeTypeFor (type));
    else if (v.getParent().isValid())
        v = v.createCopy();    // a tree belongs to one place only

    if (! Clip::isClipState (v))
        return {};

    v.setProperty ("name", name, nullptr);
    // A negative start is held at 0 and the length measured from there: start -2, end 3 gives
    // start 0, length 3.
    v.setProperty ("start", juce::jmax (0.0, position.time.start), nullptr);
    v.setProperty ("length", position.time.end - juce::jmax (0.0, position.time.start), nullptr);
    v.setProperty ("offset", juce::jmax (0.0, position.offset), nullptr);
    // A fresh id keeps a copied state from sharing its source's id.
    edit.createNewItemID().writeID (v, nullptr);
    applyInsertionDefaults (v);

    // The first clip kind object decides the default colour; a clip on audio track n that still has
    // it takes the hue of its track instead.
    state.addChild (v, -1, nullptr);
    auto* clip = createClipObject (v);

    // A tree of a kind that gets no object is taken back out, so the track tree never keeps an
    // insert that failed.
    if (clip == nullptr)
    {
        state.removeChild (v, nullptr);
        return {};
    }

    if (! v.hasProperty ("colour") || clip->getColour() == clip->getDefaultColour())
    {
        // For audio track number 0, n is 1 and the hue is 0; number 10 gives n 11 and hue 1/9. The
        // hues repeat every nine tracks, and when n is not positive the default colour is used.
        const auto n = getAudioTrackNumber() + 1;
        const auto colour = n > 0 ? juce::Colours::red.withHue ((float) ((n - 1) % 9) / 9.0f)
                                  : clip->getDefaultColour();
        clip->setColour (colour);
    }

    sortClipStates();
    return clip;
}

juce::ReferenceCountedObjectPtr<WaveAudioClip> ClipTrack::insertWaveClip (const juce::String& name, const juce::File& file,
                                                                          ClipPosition position, bool deleteExistingClips)
{
    juce::ValueTree v ("AUDIOCLIP");
    auto source = file.getFullPathName();
    const auto editFile = edit.getEditFile();

    // The source is stored relative to the edit file's folder only when a path resolver exists and
    // the edit file is on disk; otherwise the full path is kept.
    if (edit.filePathResolver && editFile.existsAsFile())
        source = file.getRelativePathFrom (editFile.getParentDirectory());

    v.setProperty ("source", source, nullptr);
    auto clip = insertClipWithState (v, name, TrackItem::Type::wave, position, deleteExistingClips, false);
    return dynamic_cast<WaveAudioClip*> (clip.get());
}

void ClipTrack::removeClip (Clip& clip)
{
    // Holds the clip while it leaves the array and the tree, so listeners and detachFromTrack
    // still see a live object.
    Clip::Ptr keepAlive (&clip);
    clip.notifyListenersOfDeletion();
    clips.removeObject (&clip);
    state.removeChild (clip.state, nullptr);
    clip.detachFromTrack();
}

void ClipTrack::sortClipStates()
{
    // Clips sit together in the track tree, ordered by start, after automation and before plugins.
    juce::Array<juce::ValueTree> clipStates;

    for (auto child : state)
        if (Clip::isClipState (child))
            clipStates.add (child);

    std::stable_sort (clipStates.begin(), clipStates.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b) { return startOf (a) < startOf (b); });

    // Clips go straight after the last "AUTOMATIONTRACK" child, or at index 0 without one.
    int insertIndex = 0;

    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType ("AUTOMATIONTRACK"))
            insertIndex = i + 1;

    // Moving the clips in start order means every earlier clip is already in place. For
    // [AUTOMATIONTRACK, PLUGIN, B(4), A(1)], A moves to 1 and then B to 2, giving
    // [AUTOMATIONTRACK, A, B, PLUGIN].
    for (auto& c : clipStates)
    {
        const auto current = state.indexOf (c);

        if (current != insertIndex)
            state.moveChild (current, insertIndex, nullptr);

        ++insertIndex;
    }
}

Clip::Ptr ClipTrack::splitClip (Clip& clip, double splitTime)
{
    const auto pos = clip.getPosition();

    // Refused within 0.001 s of either end or for a grouped clip: splitting 2..10 at 2.0005
    // returns null.
    if (splitTime < pos.time.start + minimumSplitDistance || splitTime > pos.time.end - minimumSplitDistance
         || clip.state.hasProperty ("groupID"))
        return {};

    // The copy is taken before the left clip is shortened, so the right half inherits every other
    // property.
    auto rightState = clip.state.createCopy();
    edit.createNewItemID().writeID (rightState, nullptr);
    rightState.setProperty ("start", splitTime, nullptr);
    rightState.setProperty ("length", pos.time.end - splitTime, nullptr);
    // The offset moves on by the time cut from the left, so the right half plays the same content
    // at the same place.
    rightState.setProperty ("offset", pos.offset + (splitTime - pos.time.start), nullptr);

    clip.setEnd (TimePosition::fromSeconds (splitTime), true);

    state.addChild (rightState, -1, nullptr);
    auto* right = createClipObject (rightState);
    sortClipStates();
    return right;
}

void ClipTrack::deleteRegion (TimeRange range, SelectionManager*)
{
    // Walks a snapshot backwards, so removing or splitting clips does not disturb the loop, and
    // the Ptr keeps each clip alive while it is changed.
    auto current = getClips();

    for (int i = current.size(); --i >= 0;)
    {
        Clip::Ptr clip (current.getUnchecked (i));
        const auto pos = clip->getPosition();

        if (! pos.time.overlaps (range))
            continue;

        if (range.containsRange (pos.time))
        {
            clip->removeFromParentTrack();
        }
        else if (pos.time.start < range.start && pos.time.end > range.end)
        {
            // Spanning clip: split at the range start, then trim the right half's front. For clip
            // 2..10 at offset 1 and range 4..6, the split gives 4..10 at offset 3; the trim gives
            // 6..10 at offset 5 and leaves 2..4 on the left. A grouped clip refuses the split and
            // stays whole.
            if (auto right = splitClip (*clip, range.start))
            {
                const auto rightPos = right->getPosition();
                const auto cut = range.end - rightPos.time.start;
                right->setPosition ({ TimeRange::between (range.end, rightPos.time.end), rightPos.offset + cut });
            }
        }
        else if (range.start <= pos.time.start)
        {
            // Front trim: clip 5..10 at offset 0 with range 3..7 becomes 7..10 at offset 2.
            const auto cut = range.end - pos.time.start;
            clip->setPosition ({ TimeRange::between (range.end, pos.time.end), pos.offset + cut });
        }
        else
        {
            // The remaining case overlaps only the clip's tail, so its end is pulled back to the
            // range start.
            clip->setEnd (TimePosition::fromSeconds (range.start), true);
        }
    }
}

} // namespace daw
