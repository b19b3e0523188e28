#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace daw
{

/** Writes a proxy file: a 32-bit float WAV at a given rate, written a piece at a time (so memory
    stays small whatever the length) under a temporary name beside the target, which becomes the
    target's name only once the file is complete. A writer destroyed before complete() (stopped
    early, or after the disk refused a write) leaves nothing behind. */
class ProxyFileWriter
{
public:
    ProxyFileWriter (const juce::File& target, double sampleRate, int numChannels);
    ~ProxyFileWriter();

    /** False when the partial file could not be created. */
    bool isOpen() const noexcept          { return writer != nullptr; }

    /** Appends the buffer's first numFrames frames; false once any write has failed. */
    bool write (const juce::AudioBuffer<float>&, int numFrames);

    /** Finishes the file and gives it the target's name; false (leaving nothing) when any write
        failed or the rename did. */
    bool complete();

private:
    const juce::File target, partial;
    std::atomic<bool> streamFailed { false };   // set by the file stream at its first failed write
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false, completed = false;
};

} // namespace daw
