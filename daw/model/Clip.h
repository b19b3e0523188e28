#pragma once

#include "daw/EditItemID.h"
#include "daw/Selectable.h"
#include "daw/TimeTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace daw
{

class Edit;
class ClipTrack;
class SelectionManager;

/** A clip of any kind, wrapping its state tree ("MIDICLIP", "AUDIOCLIP", ...). Times are edit
    seconds read from the tree whenever asked. */
class Clip : public juce::ReferenceCountedObject,
             public Selectable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Clip>;

    Clip (ClipTrack&, const juce::ValueTree&);
    ~Clip() override;

    Edit& edit;
    juce::ValueTree state;

    EditItemID itemID() const                  { return EditItemID::fromID (state); }
    ClipTrack* getClipTrack() const            { return track; }

    juce::String getSelectableDescription() override   { return getName(); }
    juce::String getName() const;
    void setName (const juce::String&);

    juce::Colour getColour() const;
    void setColour (juce::Colour);
    virtual juce::Colour getDefaultColour() const = 0;

    ClipPosition getPosition() const;
    /** Start held within [0, 48 hours], length at least 0, offset at least 0. */
    void setPosition (ClipPosition);
    void setStart (TimePosition newStart, bool preserveSync, bool keepLength);
    void setEnd (TimePosition newEnd, bool preserveSync);

    bool isMuted() const                       { return state.getProperty ("mute", false); }
    void setMuted (bool m)                     { state.setProperty ("mute", m, nullptr); }

    /** Edit time of the start of the clip's content (start - offset). */
    TimePosition getContentStartTime() const;

    /** Takes the clip off its track (and out of the edit's tree). */
    void removeFromParentTrack();

    static bool isClipState (const juce::ValueTree&);
    static bool isClipState (const juce::Identifier&);

    // Used by ClipTrack when the clip leaves it.
    void detachFromTrack()                     { track = nullptr; }

private:
    ClipTrack* track;
};

} // namespace daw
