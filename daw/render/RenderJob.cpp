#include "daw/render/RenderJob.h"
#include "daw/recording/PunchWindow.h"

namespace daw
{

namespace
{
    constexpr int bitsPerSample = 24;
}

RenderJob::RenderJob (const juce::String& name, std::unique_ptr<RenderGraph> g, const juce::File& file, TimeRange range)
    : ThreadPoolJobWithProgress (name),
      graph (std::move (g)), outputFile (file),
      firstSample (toSamples (range.start, graph->getSampleRate())),
      endSample (toSamples (range.end, graph->getSampleRate())),
      nextSample (firstSample - toSamples (warmUpSeconds, graph->getSampleRate()))
{
    jassert (graph->isPrepared());
    block.setSize (2, graph->getBlockSize());
}

RenderJob::~RenderJob()
{
    finish();
    graph.reset();    // releases the plugins here, on the thread that made the job
}

void RenderJob::finish()
{
    // Closing the writer completes the file's header.
    writer.reset();
    finished = true;
}

bool RenderJob::openWriter()
{
    outputFile.getParentDirectory().createDirectory();
    outputFile.deleteFile();

    std::unique_ptr<juce::OutputStream> stream (outputFile.createOutputStream());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), graph->getSampleRate(), 2, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        stream.reset();
        outputFile.deleteFile();
        return false;
    }

    stream.release();    // the writer owns it now
    return true;
}

juce::ThreadPoolJob::JobStatus RenderJob::runJob()
{
    if (finished)
        return jobHasFinished;

    if (writer == nullptr && ! openWriter())
    {
        finish();
        return jobHasFinished;
    }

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

        if (nextSample >= firstSample)
            writer->writeFromAudioSampleBuffer (block, 0, num);

        nextSample += num;
        progress = (float) juce::jlimit (0.0, 1.0, (double) (nextSample - firstSample) / (double) juce::jmax ((juce::int64) 1, endSample - firstSample));
    }

    if (nextSample >= endSample || shouldExit())
    {
        finish();
        progress = 1.0f;
        return jobHasFinished;
    }

    return jobNeedsRunningAgain;
}

} // namespace daw
