#pragma once

#include "daw/playback/EditRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

class RenderGraph;

/** Plays an edit live through its render graph: the graph is compiled for the device's rate and
    block size, and told to end sounding notes whenever playback jumps, loops, starts or stops. */
class GraphEditRenderer : public EditRenderer
{
public:
    explicit GraphEditRenderer (Edit&);
    ~GraphEditRenderer() override;

    void prepareToPlay (double sampleRate, int maxBlockSize) override;
    void renderAdding (juce::int64 editSample, int numSamples, bool isPlaying,
                       float* const* outputs, int numOutputChannels, int outputOffset,
                       double liveMidiTime = -1.0) noexcept override;
    int getNumStreamUnderruns() const noexcept override;
    bool isCuedFor (const TransportControl&, double playStart) const override;
    void cueJumpTo (double editTime) override;
    bool isReadyToJumpTo (double editTime) const override;
    bool isWaitingForReadyAudioFiles() const override;

private:
    Edit& edit;
    std::unique_ptr<RenderGraph> graph;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 0.0;
    juce::int64 expectedNextSample = -1;
    bool wasPlaying = false;

    int audioFilesFinishedAtBuild = 0;
    double cuedTime = 0.0, cuedReturnTime = -1.0;
    bool hasWaveClips = false;

    /** Where wave clips are read ahead from, and where playback will jump back to (-1: nowhere). */
    static double returnTimeFor (const TransportControl&);
};

} // namespace daw
