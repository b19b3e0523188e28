#pragma once

#include "daw/engine/ThreadPoolJobWithProgress.h"
#include "daw/graph/RenderGraph.h"
#include "daw/TimeTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace daw
{

/** Renders a graph over a range into a WAV file, a few blocks per runJob() call so that progress
    can be read and the job stopped in between. The graph should come prepared, and is released
    when the job is destroyed, so plugins are initialised and released on the thread that owns the
    job rather than on the one that runs it.

    The samples go to a hidden temporary file beside the target; only a complete file (every
    sample written and read back) is renamed to the target's name. A job that is stopped early or
    whose writes fail (a full disk, for example) removes its temporary file and leaves the target
    as it was. */
class RenderJob : public ThreadPoolJobWithProgress
{
public:
    static constexpr double warmUpSeconds = 0.5;

    /** The warm-up is a whole number of these samples (as well as of blocks). */
    static constexpr int instrumentStepSize = 64;

    /** The graph must already be prepared. Nothing is created before the job first runs, so a
        job that never runs leaves no file. */
    RenderJob (const juce::String& name, std::unique_ptr<RenderGraph>, const juce::File& outputFile, TimeRange range);
    ~RenderJob() override;

    JobStatus runJob() override;
    float getCurrentTaskProgress() override    { return progress.load(); }
    bool hasFinished() const noexcept          { return finished; }

    /** Why the target was not written; empty while running and after a complete render. */
    juce::String getFailure() const            { return failure; }

private:
    std::unique_ptr<RenderGraph> graph;
    juce::File outputFile, partialFile;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::atomic<bool> fileFailed { false };     // set by the file stream at its first failed write
    juce::String failure;
    juce::AudioBuffer<float> block;
    const juce::int64 firstSample, endSample;
    juce::int64 nextSample;
    bool firstBlock = true, finished = false;
    std::atomic<float> progress { 0.0f };

    void finish();
    void fail (const juce::String& reason);
    bool openWriter();
    bool completeFile();
};

} // namespace daw
