#pragma once

#include "app/views/ClipComponent.h"

/** A MIDI clip with one line per note, at the note's pitch (127 on the top edge, 0 on the
    bottom) and times, as bright as its velocity. Alt-click logs what the clip plays. */
class MidiClipComponent : public ClipComponent
{
public:
    using ClipComponent::ClipComponent;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The Alt-click descriptions of a MIDI clip, one log line each. */
    static juce::StringArray describe (daw::MidiClip&);
};
