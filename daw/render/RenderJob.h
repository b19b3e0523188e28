#pragma once

#include "daw/engine/ThreadPoolJobWithProgress.h"
#include "daw/graph/RenderGraph.h"
#include "daw/render/UnfinishedRenders.h"
#include "daw/TimeTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace daw
{

/** Renders a graph over a range into a WAV file, a few blocks per runJob() call so that progress
    can be read and the job stopped in between. The graph should come prepared, and is released
    when the job is destroyed, so plugins are initialised and released on the thread that owns the
    job rather than on the one that runs it.

    The samples go to a hidden temporary file beside the target (see UnfinishedRenders.h); only a
    complete file (every sample written and read back) is renamed to the target's name. A job that
    is stopped early, destroyed before its end, refused for want of disk space, or whose writes
    fail (a full disk, for example) removes its temporary file and leaves the target as it was.
    The temporary file never grows past what the range needs (getMaximumFileSize).

    Nothing is logged on the thread that runs the job: why a render failed is logged when the job
    is destroyed. */
class RenderJob : public ThreadPoolJobWithProgress
{
public:
    static constexpr double warmUpSeconds = 0.5;
    static constexpr int numChannels = 2;
    static constexpr int bitsPerSample = 24;
    /** Room for the WAV header beside the samples. */
    static constexpr juce::int64 headerAllowance = 1024;

    /** The warm-up is a whole number of these samples (as well as of blocks). */
    static constexpr int instrumentStepSize = 64;

    /** The graph must already be prepared. The temporary file is chosen and noted in
        unfinishedRenderFolder (when given) here, but created only when the job first runs, so a
        job that never runs leaves no file. Message thread. */
    RenderJob (const juce::String& name, std::unique_ptr<RenderGraph>, const juce::File& outputFile, TimeRange range,
               const juce::File& unfinishedRenderFolder = {});

    /** Removes what is left of the temporary file and its note, and logs a failure. On the thread
        that made the job. */
    ~RenderJob() override;

    JobStatus runJob() override;
    float getCurrentTaskProgress() override    { return progress.load(); }
    bool hasFinished() const noexcept          { return finished; }

    /** Why the target was not written; empty while running and after a complete render. */
    juce::String getFailure() const            { return failure; }

    /** The most the file may hold: the header and the range's samples. */
    juce::int64 getMaximumFileSize() const noexcept;

    /** Where the samples go until the file is complete. */
    const juce::File& getTemporaryFile() const noexcept     { return partialFile; }

private:
    std::unique_ptr<RenderGraph> graph;
    juce::File outputFile, partialFile;
    UnfinishedRenderNote note;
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
