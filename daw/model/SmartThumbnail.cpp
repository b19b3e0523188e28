#include "daw/model/SmartThumbnail.h"
#include "daw/engine/Engine.h"

namespace daw
{

namespace
{
    constexpr int samplesPerThumbnailSample = 512;
    /** How often a thumbnail looks for its file while the file is not there. */
    constexpr int lookForFileMs = 250;
}

SmartThumbnail::SmartThumbnail (Engine& engine, const AudioFile& audioFile, juce::Component& toRepaint, Edit*)
    : component (toRepaint),
      formatManager (engine.getAudioFormatManager()),
      thumbnail (samplesPerThumbnailSample, formatManager, sharedCache->cache)
{
    thumbnail.addChangeListener (this);
    setNewFile (audioFile);
}

SmartThumbnail::~SmartThumbnail()
{
    thumbnail.removeChangeListener (this);
}

void SmartThumbnail::setNewFile (const AudioFile& audioFile)
{
    if (audioFile.getFile() == file)
        return;

    file = audioFile.getFile();
    readFile();
}

void SmartThumbnail::readFile()
{
    outOfDate = ! file.existsAsFile();

    if (outOfDate)
    {
        thumbnail.clear();
        startTimer (lookForFileMs);
    }
    else
    {
        stopTimer();
        thumbnail.setSource (new juce::FileInputSource (file));
    }
}

void SmartThumbnail::timerCallback()
{
    if (file.existsAsFile())
    {
        readFile();
        component.repaint();
    }
}

void SmartThumbnail::drawChannel (juce::Graphics& g, juce::Rectangle<int> area, TimeRange range, int channel, float gain)
{
    thumbnail.drawChannel (g, area, range.start, range.end, channel, gain);
}

void SmartThumbnail::drawChannels (juce::Graphics& g, juce::Rectangle<int> area, TimeRange range, float gain)
{
    thumbnail.drawChannels (g, area, range.start, range.end, gain);
}

} // namespace daw
