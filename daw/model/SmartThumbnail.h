#pragma once

#include "daw/TimeTypes.h"
#include "daw/model/AudioFile.h"
#include "daw/engine/SharedThumbnailCache.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace daw
{

class Engine;
class Edit;

/** The waveform of an audio file for drawing, read on the shared thumbnail cache's thread (never
    the message thread); repaints its component as the data arrive. Message thread only. */
class SmartThumbnail : private juce::ChangeListener
{
public:
    SmartThumbnail (Engine&, const AudioFile&, juce::Component& componentToRepaint, Edit*);
    ~SmartThumbnail() override;

    void setNewFile (const AudioFile&);

    bool isFullyLoaded() const                { return thumbnail.isFullyLoaded(); }
    bool isOutOfDate() const                  { return false; }
    int getNumChannels() const                { return thumbnail.getNumChannels(); }
    double getTotalLength() const             { return thumbnail.getTotalLength(); }

    void drawChannel (juce::Graphics&, juce::Rectangle<int> area, TimeRange, int channel, float gain);
    void drawChannels (juce::Graphics&, juce::Rectangle<int> area, TimeRange, float gain);

private:
    juce::Component& component;
    juce::AudioFormatManager& formatManager;
    juce::SharedResourcePointer<SharedThumbnailCache> sharedCache;
    juce::AudioThumbnail thumbnail;
    juce::File file;

    void changeListenerCallback (juce::ChangeBroadcaster*) override   { component.repaint(); }
};

} // namespace daw
