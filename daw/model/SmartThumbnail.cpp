#include "daw/model/SmartThumbnail.h"
#include "daw/engine/Engine.h"
#include "daw/audiofiles/AudioFileReaders.h"

namespace daw
{

namespace
{
    constexpr int samplesPerThumbnailSample = 512;
    /** How often a thumbnail looks for its file while the file is not there. */
    constexpr int lookForFileMs = 250;

    /** Another file at the same path (or the same file edited) is another waveform. */
    juce::int64 hashOf (const juce::File& file)
    {
        return file.hashCode64() ^ file.getLastModificationTime().toMilliseconds() ^ (file.getSize() * 31);
    }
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
        return;
    }

    stopTimer();

    // Only a file that passed its first read (in the checker's child) is read for its waveform,
    // by the engine's own reader of it (opened here from its header, with the length the check
    // found), on the thumbnail cache's thread.
    if (auto reader = createAudioFileReader (file))
        thumbnail.setReader (reader.release(), hashOf (file));
    else
        thumbnail.clear();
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
