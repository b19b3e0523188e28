/*
 * Works out how a wave clip's source is read. makeClipTiming gives the frame offset, length, read
 * step, loop and reverse point for plain playback. makeStretchRecipe wraps such a timing, or a
 * tempo-following one from followTempo, with the output length, pitch ratio and channel count for
 * a time-stretched proxy. getStretchedProxy joins these with the cache at the device rate, or at a
 * fixed default rate when the device reports none.
 */
#include "daw/model/ClipStretching.h"
#include "daw/model/Edit.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/engine/Engine.h"
#include "daw/devices/DeviceManager.h"
#include "daw/recording/PunchWindow.h"

namespace daw
{

namespace
{
    constexpr double rateWithoutDevice = 44100.0;

    juce::int64 clipFrames (const AudioClipBase& clip, double sampleRate)
    {
        const auto time = clip.getPosition().time;
        // Each end is rounded to a frame on its own, so the frame counts of clips that meet end to
        // end add up to the frames of their joined span.
        return toSamples (time.end, sampleRate) - toSamples (time.start, sampleRate);
    }

    /** The source's loop, in source seconds, of a clip that follows the tempo: "loopStartBeats"
        and "loopLengthBeats" are beats of the source, at its own tempo; else "loopStart" and
        "loopLength". Empty when it does not loop. */
    juce::Range<double> tempoFollowingLoop (const AudioClipBase& clip, double sourceBpm)
    {
        const auto lengthBeats = (double) clip.state.getProperty ("loopLengthBeats", 0.0);

        if (lengthBeats > 0.0)
        {
            const auto startBeats = juce::jmax (0.0, (double) clip.state.getProperty ("loopStartBeats", 0.0));
            // Beats become source seconds at the source's own tempo: a loop start of 4 beats at
            // 120 BPM is 2 seconds.
            return { startBeats * 60.0 / sourceBpm, (startBeats + lengthBeats) * 60.0 / sourceBpm };
        }

        const auto length = clip.getLoopLength();

        // The negated comparison also treats a NaN length as no loop.
        if (! (length > 0.0))
            return {};

        const auto start = juce::jmax (0.0, (double) clip.state.getProperty ("loopStart", 0.0));
        return { start, start + length };
    }

    void setLoop (ClipTiming& timing, juce::Range<double> loop, double sourceRate)
    {
        if (loop.getLength() <= 0.0)
            return;

        timing.loopStart = (double) toSamples (loop.getStart(), sourceRate);
        // Loop bounds are frames at the given source rate, and a non-empty loop is never shorter
        // than one frame.
        timing.loopLength = (double) juce::jmax ((juce::int64) 1, toSamples (loop.getLength(), sourceRate));
    }

    /** The input of a clip that follows the tempo, and the key frames that lay it on the edit's
        beats. */
    void followTempo (StretchRecipe& recipe, const AudioClipBase& clip, const PlayableAudio& source,
                      double sourceBpm, double rate)
    {
        const auto& tempo = clip.edit.tempoSequence.getInternalSequence();
        const auto position = clip.getPosition();
        const auto start = position.time.start, end = position.time.end;
        // The beat where the content starts, at the clip start minus its offset. Source positions
        // are counted in beats from here.
        const auto contentBeat = tempo.toBeats (start - position.offset);

        // Seconds of the source, unrolled (not looped), that play by edit time t.
        auto sourceSecondsAt = [&] (double t) { return (tempo.toBeats (t) - contentBeat) * 60.0 / sourceBpm; };

        auto& input = recipe.input;
        input.offset = toSamples (sourceSecondsAt (start), rate);
        // Offset and length are frames at the output rate, and step turns each one into source
        // frames, e.g. a 48000 source at 44100 gives about 1.088.
        input.step = source.sampleRate / rate;
        input.length = juce::jmax ((juce::int64) 1, toSamples (sourceSecondsAt (end), rate) - input.offset);
        setLoop (input, tempoFollowingLoop (clip, sourceBpm), source.sampleRate);

        const auto firstOutput = toSamples (start, rate);

        // Each tempo change strictly inside the clip maps an input frame to the output frame where
        // it must land. Changes at the clip's edges or outside it add nothing.
        for (auto& section : tempo.getSections())
        {
            if (section.startTime <= start || section.startTime >= end)
                continue;

            const auto out = toSamples (section.startTime, rate) - firstOutput;
            const auto in = toSamples (sourceSecondsAt (section.startTime), rate) - input.offset;

            // Key frames at the first frame, or at or past either end, are dropped, so only
            // interior points are kept.
            if (out > 0 && out < recipe.outputLength && in > 0 && in < input.length)
                recipe.keyFrames[in] = out;
        }
    }
}

double getDevicePlaybackRate (Engine& engine)
{
    const auto rate = engine.getDeviceManager().getSampleRate();
    return rate > 0 ? rate : rateWithoutDevice;
}

ClipTiming makeClipTiming (const AudioClipBase& clip, const PlayableAudio& source, double sampleRate)
{
    ClipTiming timing;
    timing.length = clipFrames (clip, sampleRate);
    timing.offset = toSamples (clip.getPosition().offset, sampleRate);
    timing.step = source.sampleRate / sampleRate * clip.getPlaybackSpeed();
    setLoop (timing, clip.getLoopRange(), source.sampleRate);

    if (clip.getIsReversed())
        timing.reversedFrom = (double) (source.lengthInSamples - 1);

    return timing;
}

std::optional<StretchRecipe> makeStretchRecipe (const AudioClipBase& clip, const PlayableAudio& source, double sampleRate)
{
    if (! clip.usesTimeStretchedProxy() || sampleRate <= 0 || source.sampleRate <= 0)
        return {};

    StretchRecipe recipe;
    recipe.source = source.source;
    recipe.sourceIdentity = fileIdentity (source.source);
    recipe.sourceLength = source.lengthInSamples;
    recipe.sampleRate = sampleRate;
    recipe.numChannels = juce::jlimit (1, 2, source.numChannels);
    recipe.outputLength = clipFrames (clip, sampleRate);
    // Semitones become a frequency ratio: +12 gives 2.0 and -12 gives 0.5.
    recipe.pitchScale = std::pow (2.0, clip.getPitchChangeSemitones() / 12.0);

    if (recipe.outputLength <= 0)
        return {};

    // Only auto-tempo clips ask for the source's tempo, given the source length in seconds. A
    // result of zero or less falls back to plain clip timing.
    const auto sourceBpm = clip.getAutoTempo() ? clip.getSourceBpm ((double) source.lengthInSamples / source.sampleRate) : 0.0;

    if (sourceBpm > 0.0)
    {
        followTempo (recipe, clip, source, sourceBpm, sampleRate);

        // A reversed read starts from the source's last frame.
        if (clip.getIsReversed())
            recipe.input.reversedFrom = (double) (source.lengthInSamples - 1);
    }
    else
    {
        recipe.input = makeClipTiming (clip, source, sampleRate);
    }

    return recipe;
}

std::shared_ptr<const PlayableAudio> getStretchedProxy (const AudioClipBase& clip)
{
    auto& cache = clip.edit.engine.getAudioFileCache();

    if (auto source = cache.getPlayable (clip.getSourceFile()))
        if (auto recipe = makeStretchRecipe (clip, *source, getDevicePlaybackRate (clip.edit.engine)))
            return cache.getStretchedProxy (*recipe);

    return {};
}

} // namespace daw
