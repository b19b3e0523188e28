/*
 * Keeps one reference-counted waveform per file being recorded, all sharing the process-wide
 * thumbnail cache. A take is started on the message thread. Blocks are then appended in order, and
 * a running sample count gives each block its position in the file.
 */
#include "daw/engine/RecordingThumbnailManager.h"

namespace daw
{

namespace
{
    // Each thumbnail point sums up 512 source samples.
    constexpr int samplesPerThumbnailSample = 512;
}

RecordingThumbnailManager::Thumbnail::Thumbnail (juce::AudioFormatManager& formats, const juce::File& f)
    : file (f),
      thumb (samplesPerThumbnailSample, formats, sharedCache->cache)
{
}

void RecordingThumbnailManager::Thumbnail::startTake (int numChannels, double sampleRate, double punchIn)
{
    punchInTime = punchIn;
    samplesAdded = 0;
    // The count is cleared and the waveform is reset to zero length, so the new take's first block
    // lands at sample 0.
    thumb.reset (numChannels, sampleRate, 0);
}

void RecordingThumbnailManager::Thumbnail::addBlock (const juce::AudioBuffer<float>& buffer, int startInBuffer, int numSamples)
{
    if (numSamples <= 0)
        return;

    thumb.addBlock (samplesAdded.load(), buffer, startInBuffer, numSamples);
    samplesAdded += numSamples;
}

//==============================================================================
RecordingThumbnailManager::RecordingThumbnailManager (juce::AudioFormatManager& formats)
    : formatManager (formats)
{
}

RecordingThumbnailManager::~RecordingThumbnailManager() = default;

RecordingThumbnailManager::Thumbnail::Ptr RecordingThumbnailManager::getThumbnailFor (const juce::File& file)
{
    // Thumbnails nobody else holds any more are let go here.
    for (int i = thumbnails.size(); --i >= 0;)
        if (thumbnails.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            thumbnails.remove (i);

    for (auto* t : thumbnails)
        if (t->file == file)
            return t;

    return thumbnails.add (new Thumbnail (formatManager, file));
}

} // namespace daw
