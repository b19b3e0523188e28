#pragma once

#include "daw/engine/ClipTiming.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <map>

namespace daw
{

/** What a time-stretched proxy holds: a clip's sound from its first frame to its last, at the
    device rate, with its pitch changed, its tempo following the edit's, or played backwards, made
    once (off the audio thread) so that the clip then plays it as it would a plain file.

    The input is the clip's material as its timing reads it (looped, offset, reversed, at the
    device rate); the stretcher then makes outputLength frames of it, at pitchScale times the
    pitch, with input frame i landing on output frame o for every key frame (i, o). */
struct StretchRecipe
{
    juce::File source;
    juce::String sourceIdentity;        // changes whenever the source file does
    juce::int64 sourceLength = 0;       // frames of the source file that play
    double sampleRate = 0.0;            // of the input as read, and of the proxy
    int numChannels = 0;                // 1 or 2
    ClipTiming input;                   // input.length = input frames
    juce::int64 outputLength = 0;
    double pitchScale = 1.0;
    std::map<juce::int64, juce::int64> keyFrames;

    /** False when the proxy is the input as it is (a reversed clip, say). */
    bool needsStretcher() const noexcept
    {
        return pitchScale != 1.0 || input.length != outputLength || ! keyFrames.empty();
    }

    /** Every setting that shapes the proxy, as text: equal texts make equal proxies. */
    juce::String describe() const;
};

/** A proxy being made, or made: shared by every graph that plays it. The file exists once it is
    ready (it is written under another name and renamed when complete). */
class StretchedProxy
{
public:
    StretchedProxy (StretchRecipe, juce::File file);

    const StretchRecipe recipe;
    const juce::File file;

    bool isReady() const noexcept         { return state.load (std::memory_order_acquire) == made; }
    bool hasFailed() const noexcept       { return state.load (std::memory_order_acquire) == failed; }
    bool isFinished() const noexcept      { return state.load (std::memory_order_acquire) != pending; }

    /** Waits, up to the time given, until the proxy is made or has failed; true when made. Never
        on the audio thread. */
    bool waitUntilMade (int timeoutMs) const;

    /** Called once by whoever made it (or failed to). */
    void finish (bool ok);

private:
    enum { pending, made, failed };
    std::atomic<int> state { pending };
    juce::WaitableEvent finished { true };
};

/** Makes the proxy file of the recipe from its source with Rubber Band (offline, the finer engine:
    its best quality), reading the source through the reader. Stops early, leaving no file, when
    shouldStop says so, and when anything cannot be read or written. Returns whether the file
    was written. */
bool writeStretchedProxy (const StretchRecipe&, std::unique_ptr<juce::AudioFormatReader> sourceReader,
                          const juce::File& target, const std::function<bool()>& shouldStop);

} // namespace daw
