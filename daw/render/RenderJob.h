#pragma once

#include "daw/engine/ThreadPoolJobWithProgress.h"
#include "daw/graph/RenderGraph.h"
#include "daw/TimeTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

/** Renders a graph over a range into a WAV file, a few blocks per runJob() call so that progress
    can be read and the job stopped in between. The graph should come prepared, and is released
    when the job is destroyed, so plugins are initialised and released on the thread that owns the
    job rather than on the one that runs it. */
class RenderJob : public ThreadPoolJobWithProgress
{
public:
    static constexpr double warmUpSeconds = 0.5;

    /** The graph must already be prepared. The file is only created once the job first runs, so a
        job that never runs leaves none. */
    RenderJob (const juce::String& name, std::unique_ptr<RenderGraph>, const juce::File& outputFile, TimeRange range);
    ~RenderJob() override;

    JobStatus runJob() override;
    float getCurrentTaskProgress() override    { return progress.load(); }
    bool hasFinished() const noexcept          { return finished; }

private:
    std::unique_ptr<RenderGraph> graph;
    juce::File outputFile;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> block;
    const juce::int64 firstSample, endSample;
    juce::int64 nextSample;
    bool firstBlock = true, finished = false;
    std::atomic<float> progress { 0.0f };

    void finish();
    bool openWriter();
};

} // namespace daw
