#include "daw/render/RenderJob.h"
#include "daw/StopOnFailureOutputStream.h"
#include "daw/recording/PunchWindow.h"

#include <numeric>

namespace daw
{

namespace
{
    /** The warm-up in whole blocks, so the blocks of the range fall where they fall when the
        range is played live from its start, and in whole steps of instruments that render a step
        of samples at a time from where playing starts (the SoundFont synthesiser's 64): their
        steps then begin at the range start, as they do when the range is played. */
    juce::int64 warmUpSamples (const RenderGraph& graph)
    {
        const auto unit = std::lcm ((juce::int64) graph.getBlockSize(), (juce::int64) RenderJob::instrumentStepSize);
        const auto wanted = (juce::int64) std::ceil (RenderJob::warmUpSeconds * graph.getSampleRate());
        return (wanted + unit - 1) / unit * unit;
    }
}

RenderJob::RenderJob (const juce::String& name, std::unique_ptr<RenderGraph> g, const juce::File& file, TimeRange range,
                      const juce::File& unfinishedRenderFolder)
    : ThreadPoolJobWithProgress (name),
      graph (std::move (g)), outputFile (file),
      partialFile (chooseRenderTemporaryFile (file)),
      note (unfinishedRenderFolder, partialFile),
      firstSample (toSamples (range.start, graph->getSampleRate())),
      endSample (toSamples (range.end, graph->getSampleRate())),
      nextSample (firstSample - warmUpSamples (*graph))
{
    jassert (graph->isPrepared());
    block.setSize (numChannels, graph->getBlockSize());
}

RenderJob::~RenderJob()
{
    if (writer != nullptr)
        fail ("stopped");

    // Whatever happened, no temporary file stays behind (a job stopped before it opened its
    // writer never made one).
    if (partialFile != juce::File())
        partialFile.deleteFile();

    if (failure.isNotEmpty())
        juce::Logger::writeToLog ("Render of " + outputFile.getFullPathName() + " failed: " + failure);

    graph.reset();    // releases the plugins here, on the thread that made the job
}

juce::int64 RenderJob::getMaximumFileSize() const noexcept
{
    return headerAllowance + (endSample - firstSample) * numChannels * (bitsPerSample / 8);
}

void RenderJob::finish()
{
    finished = true;
}

void RenderJob::fail (const juce::String& reason)
{
    failure = reason;
    writer.reset();

    if (partialFile != juce::File())
        partialFile.deleteFile();

    finish();
}

bool RenderJob::openWriter()
{
    if (! outputFile.getParentDirectory().isDirectory())
    {
        fail ("no folder " + outputFile.getParentDirectory().getFullPathName());
        return false;
    }

    // A render that cannot fit is refused before it fills the disk (when the free space is known).
    const auto needed = getMaximumFileSize();
    const auto available = outputFile.getParentDirectory().getBytesFreeOnVolume();

    if (available > 0 && available < needed)
    {
        fail ("not enough room on the disk (" + juce::String (needed) + " bytes needed, " + juce::String (available) + " free)");
        return false;
    }

    partialFile.deleteFile();
    fileFailed = false;
    auto stream = std::make_unique<StopOnFailureOutputStream> (partialFile, fileFailed);
    stream->setSizeLimit (needed);

    if (! stream->openedOk())
    {
        fail ("cannot write in " + outputFile.getParentDirectory().getFullPathName());
        return false;
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), graph->getSampleRate(), numChannels, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        stream.reset();
        fail ("no WAV writer");
        return false;
    }

    stream.release();    // the writer owns it now
    return true;
}

bool RenderJob::completeFile()
{
    // Closing the writer completes the header. A write that failed on the way (a full disk)
    // shows in the stream, and as a file that does not read back with every sample.
    writer.reset();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (partialFile.createInputStream().release(), true));

    if (fileFailed.load() || reader == nullptr || reader->lengthInSamples != endSample - firstSample
         || reader->numChannels != (unsigned int) numChannels)
    {
        fail ("the file could not be written completely");
        return false;
    }

    reader.reset();

    // One rename: the target holds either what it held before or the whole render.
    if (! partialFile.replaceFileIn (outputFile))
    {
        fail ("the file could not be renamed to its name");
        return false;
    }

    partialFile = juce::File();
    finish();
    return true;
}

juce::ThreadPoolJob::JobStatus RenderJob::runJob()
{
    if (finished)
        return jobHasFinished;

    // Clips that play time-stretched proxies are rendered once their proxies are made; the job
    // can still be stopped meanwhile.
    if (graph->isWaitingForProxies())
    {
        juce::Thread::sleep (20);

        if (! shouldExit())
            return jobNeedsRunningAgain;

        fail ("stopped");
        return jobHasFinished;
    }

    if (writer == nullptr && ! openWriter())
        return jobHasFinished;

    const auto sampleRate = graph->getSampleRate();
    const auto blockSize = graph->getBlockSize();

    for (int i = 0; i < 64 && nextSample < endSample; ++i)
    {
        if (shouldExit())
            break;

        // The warm-up stops exactly at the range start so that the file starts there.
        const auto stopAt = nextSample < firstSample ? firstSample : endSample;
        const auto num = (int) juce::jmin ((juce::int64) blockSize, stopAt - nextSample);

        block.clear();
        RenderBlock request;
        request.output = &block;
        request.numSamples = num;
        request.editTime = (double) nextSample / sampleRate;
        request.isPlaying = true;
        request.allNotesOff = firstBlock;
        request.isRendering = true;
        graph->process (request);
        firstBlock = false;

        if (nextSample >= firstSample && ! writer->writeFromAudioSampleBuffer (block, 0, num))
        {
            fail ("writing failed (is the disk full?)");
            return jobHasFinished;
        }

        nextSample += num;
        progress = (float) juce::jlimit (0.0, 1.0, (double) (nextSample - firstSample) / (double) juce::jmax ((juce::int64) 1, endSample - firstSample));
    }

    if (shouldExit())
    {
        fail ("stopped");
        return jobHasFinished;
    }

    if (nextSample >= endSample)
    {
        completeFile();
        progress = 1.0f;
        return jobHasFinished;
    }

    return jobNeedsRunningAgain;
}

} // namespace daw
