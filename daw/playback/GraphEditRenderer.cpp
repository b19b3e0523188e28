/*
 * Renders an edit live through a compiled render graph, adding its output into the device's
 * buffers. prepareToPlay must run first: it builds and prepares the graph for the rate and block
 * size, starts wave clips streaming from the current position and the return time, and records how
 * many audio files the cache had finished. renderAdding then splits each device block into
 * scratch-sized pieces, flags the first piece after a discontinuity with allNotesOff, and sums the
 * scratch into the outputs. The query methods let callers decide whether the graph is cued, ready
 * to jump, or worth rebuilding.
 */
#include "daw/playback/GraphEditRenderer.h"
#include "daw/graph/RenderGraph.h"
#include "daw/engine/Engine.h"
#include "daw/model/Edit.h"
#include "daw/playback/TransportControl.h"

namespace daw
{

GraphEditRenderer::GraphEditRenderer (Edit& e) : edit (e) {}

GraphEditRenderer::~GraphEditRenderer() = default;

double GraphEditRenderer::returnTimeFor (const TransportControl& transport)
{
    // Looping jumps back to the loop start; otherwise a stop goes back to where playing started
    // (or, while stopped, where it will start).
    if (transport.looping.get())
        return transport.getLoopRange().start;

    return transport.isPlaying() ? transport.getTimeWhenStarted() : transport.getCurrentPosition().inSeconds();
}

bool GraphEditRenderer::isCuedFor (const TransportControl& transport, double playStart) const
{
    // Without wave clips nothing streams from disk, so any start and return time are already
    // served.
    if (! hasWaveClips)
        return true;

    // The tolerance is 1 ms: a playStart of 4.0004 against a cuedTime of 4.0 counts as cued.
    auto near = [] (double a, double b) { return std::abs (a - b) < 1.0e-3; };
    // A negative playStart skips the start check and leaves only the return time to compare. A
    // start matching the cued return time also passes, since streaming was set up from both
    // points.
    const bool startIsCued = playStart < 0 || near (playStart, cuedTime) || near (playStart, cuedReturnTime);
    return startIsCued && near (returnTimeFor (transport), cuedReturnTime);
}

void GraphEditRenderer::prepareToPlay (double newSampleRate, int maxBlockSize)
{
    RenderGraphOptions options;
    options.sampleRate = newSampleRate;
    // Device blocks below 16 are raised to 16, so a maxBlockSize of 8 gives a 16-sample scratch.
    options.blockSize = juce::jmax (16, maxBlockSize);
    options.readLiveMidi = true;
    // The graph does not wait on audio files; the finished count taken next lets
    // isWaitingForReadyAudioFiles tell whether more files have finished since this build.
    options.waitForAudioFiles = false;

    audioFilesFinishedAtBuild = edit.engine.getAudioFileCache().getNumFinished();
    graph = buildRenderGraph (edit, options);

    // buildRenderGraph may return null. Then renderAdding returns without adding anything, and the
    // queries report no underruns and readiness to jump.
    if (graph != nullptr)
    {
        graph->prepare();
        // Wave clips stream from disk, first read from where playback goes on.
        auto& transport = edit.getTransport();
        cuedTime = transport.getCurrentPosition().inSeconds();
        cuedReturnTime = returnTimeFor (transport);
        hasWaveClips = graph->hasWaveClips();
        graph->startStreaming (edit.engine.getReadAheadThread(), cuedTime, cuedReturnTime);
    }

    scratch.setSize (2, options.blockSize);
    sampleRate = newSampleRate;
    // -1 matches no real block start, so the first playing block after preparing is treated as a
    // jump.
    expectedNextSample = -1;
}

void GraphEditRenderer::cueJumpTo (double editTime)
{
    if (graph != nullptr)
        graph->cueJumpTo (editTime);
}

bool GraphEditRenderer::isReadyToJumpTo (double editTime) const
{
    return graph == nullptr || graph->isReadyToJumpTo (editTime);
}

bool GraphEditRenderer::isWaitingForReadyAudioFiles() const
{
    return graph != nullptr && graph->waitingForAudioFiles
            && edit.engine.getAudioFileCache().getNumFinished() != audioFilesFinishedAtBuild;
}

int GraphEditRenderer::getNumStreamUnderruns() const noexcept
{
    return graph != nullptr ? graph->getNumStreamUnderruns() : 0;
}

void GraphEditRenderer::renderAdding (juce::int64 editSample, int numSamples, bool isPlaying,
                                      float* const* outputs, int numOutputChannels, int outputOffset,
                                      double liveMidiTime) noexcept
{
    if (graph == nullptr || sampleRate <= 0)
        return;

    // A stretch that does not follow on from the last one (jump, loop, start or stop) must not
    // leave notes hanging from where playback was.
    const bool jumped = isPlaying != wasPlaying || (isPlaying && editSample != expectedNextSample);
    wasPlaying = isPlaying;
    expectedNextSample = editSample + numSamples;

    for (int done = 0; done < numSamples;)
    {
        // A 1024-sample device block with a 512-sample scratch is rendered as two 512-sample
        // pieces.
        const int n = juce::jmin (numSamples - done, scratch.getNumSamples());
        scratch.clear (0, n);

        RenderBlock block;
        block.output = &scratch;
        block.startSample = 0;
        block.numSamples = n;
        block.editTime = (double) (editSample + done) / sampleRate;
        block.isPlaying = isPlaying;
        // Only the first piece carries allNotesOff; later pieces continue from it.
        block.allNotesOff = jumped && done == 0;
        // A negative live MIDI time stays -1. Otherwise it advances with the piece: 512 samples at
        // 48000 Hz add about 0.0107 s.
        block.liveMidiTime = liveMidiTime < 0 ? -1.0 : liveMidiTime + done / sampleRate;
        graph->process (block);

        // The scratch has two channels: channel 0 feeds output 0, and channel 1 feeds output 1 and
        // every higher output. Null outputs are skipped, and the existing contents of each output
        // are kept.
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::add (outputs[ch] + outputOffset + done,
                                                  scratch.getReadPointer (juce::jmin (ch, 1)), n);

        done += n;
    }
}

} // namespace daw
