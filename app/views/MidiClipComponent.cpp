#include "app/views/MidiClipComponent.h"
#include "daw/graph/MidiEventList.h"

void MidiClipComponent::paint (juce::Graphics& g)
{
    ClipComponent::paint (g);

    auto* midiClip = dynamic_cast<daw::MidiClip*> (clip.get());
    auto* row = getParentComponent();

    if (midiClip == nullptr || row == nullptr)
        return;

    // Note beats count from the start of the clip's content, as playback counts them. Note 127
    // lies on the top of the area below the clip's name, note 0 on its bottom.
    auto& tempo = clip->edit.tempoSequence;
    const auto noteArea = getContentArea();
    const auto contentStartBeat = tempo.toBeats (clip->getContentStartTime());

    for (auto* note : midiClip->getSequence().getNotes())
    {
        const auto startBeat = contentStartBeat + daw::BeatDuration::fromBeats (note->getStartBeat().inBeats());
        const auto endBeat = startBeat + note->getLengthBeats();

        const auto x1 = viewState.secondsToX (tempo.toTime (startBeat).inSeconds(), row->getWidth());
        const auto x2 = viewState.secondsToX (tempo.toTime (endBeat).inSeconds(), row->getWidth());

        g.setColour (juce::Colours::white.withAlpha ((float) note->getVelocity() / 127.0f));
        // On pixel centres, so that the top and bottom notes stay inside the area.
        const auto y = (float) (noteArea.getY() + 0.5 + (1.0 - note->getNoteNumber() / 127.0) * (noteArea.getHeight() - 1));
        g.drawLine ((float) (x1 - getX()), y, (float) (x2 - getX()), y);
    }
}

juce::StringArray MidiClipComponent::describe (daw::MidiClip& midiClip)
{
    juce::StringArray lines;
    lines.add ("Clip MIDI channel: " + juce::String (midiClip.getSequence().getMidiChannel().getChannelNumber()));

    const auto sequence = daw::createPlaybackMidiSequence (midiClip, midiClip.edit.tempoSequence.getInternalSequence());

    for (const auto* event : sequence)
        lines.add (event->message.getDescription());

    return lines;
}

void MidiClipComponent::mouseDown (const juce::MouseEvent& e)
{
    viewState.selectionManager.selectOnly (clip.get());

    if (e.mods.isAltDown())
        if (auto* midiClip = dynamic_cast<daw::MidiClip*> (clip.get()))
            for (auto& line : describe (*midiClip))
                juce::Logger::writeToLog (line);
}
