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
    the message thread); repaints its component as the data arrive. A file that is not there yet
    (a proxy still being made) leaves the thumbnail out of date until it appears; it is then read
    and drawn. Message thread only. */
class SmartThumbnail : private juce::ChangeListener,
                       private juce::Timer
{
public:
    SmartThumbnail (Engine&, const AudioFile&, juce::Component& componentToRepaint, Edit*);
    ~SmartThumbnail() override;

    void setNewFile (const AudioFile&);

    bool isFullyLoaded() const                { return thumbnail.isFullyLoaded(); }
    /** True while its file is not there (a proxy not made yet). */
    bool isOutOfDate() const                  { return outOfDate; }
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
    bool outOfDate = false;

    void changeListenerCallback (juce::ChangeBroadcaster*) override   { component.repaint(); }
    void timerCallback() override;
    void readFile();
};

} // namespace daw
