#pragma once

#include "app/views/ClipComponent.h"

/** A wave audio clip with its waveform, drawn from a thumbnail that is read in the background
    and repaints this component as its data arrive. Alt-click logs what the clip plays. */
class AudioClipComponent : public ClipComponent
{
public:
    AudioClipComponent (EditViewState&, daw::Clip::Ptr);
    ~AudioClipComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    daw::SmartThumbnail* getThumbnail() const noexcept  { return waveThumbnail.get(); }

    /** The Alt-click descriptions of a wave clip, one log line each. */
    static juce::StringArray describe (daw::WaveAudioClip&);

private:
    std::unique_ptr<daw::SmartThumbnail> waveThumbnail;

    daw::WaveAudioClip* getWaveAudioClip() const;
    void refreshThumbnail();
    void paintWaveform (juce::Graphics&, juce::Colour, int left, int right, int top, int height, int xOffset);
    void paintChannels (juce::Graphics&, juce::Rectangle<int> area, daw::TimeRange, float leftGain, float rightGain);

    JUCE_DECLARE_NON_COPYABLE (AudioClipComponent)
};
