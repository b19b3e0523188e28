#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace daw
{

/** The device test tone: one second of a 440 Hz sine at amplitude 0.5, faded in over its first
    tenth and out over its last quarter, added to every output channel.

    The tone is computed sample by sample in the audio callback, so starting, replaying and ending
    it never allocates or frees anything there. start and stop run on any other thread; addTo runs
    on the audio thread and never locks or waits. */
class TestTone
{
public:
    static constexpr double frequency = 440.0;
    static constexpr float amplitude = 0.5f;

    /** Plays the tone from its start at this rate (one second long), replacing one that plays. */
    void start (double sampleRate) noexcept;

    /** Ends a tone that plays. */
    void stop() noexcept;

    /** Adds the next numSamples of the tone to every non-null output channel. Audio thread. */
    void addTo (float* const* outputs, int numOutputs, int numSamples) noexcept;

    /** True from start until the audio thread has played the tone to its end. */
    bool isPlaying() const noexcept                         { return playing.load(); }

    /** Sample i of a tone of the given length (outside [0, length) it is 0). */
    static float sampleAt (int i, int length, double phasePerSample) noexcept;

private:
    // Written by start/stop, read by the audio thread: a new request number makes it take the
    // rate and begin again.
    std::atomic<double> requestedRate { 0.0 };
    std::atomic<juce::uint32> request { 0 };
    std::atomic<bool> playing { false };

    // Audio thread only.
    juce::uint32 lastRequest = 0;
    int length = 0, position = 0;
    double phasePerSample = 0.0;
};

} // namespace daw
