#include "daw/graph/ClipAudioStream.h"

namespace daw
{

namespace
{
    /** Kept frames serve a jump at once only with this many frames after it (or the clip's end):
        time enough for the thread to read on from after them. */
    constexpr int keptFramesAhead = 4096;
    /** An announced jump is read from a little before its frame, so that a jump a few frames off
        (a time rounded another way) still finds its frames. */
    constexpr int cueFramesBefore = 256;
}

ClipAudioStream::ClipAudioStream (std::shared_ptr<const PlayableAudio> a, ClipTiming t, Channels c)
    : audio (std::move (a)), timing (t), channels (c)
{
    if (audio->isReadyToPlay())
        openSource();
}

ClipAudioStream::~ClipAudioStream()
{
    if (thread != nullptr)
        thread->removeTimeSliceClient (this);
}

bool ClipAudioStream::openSource()
{
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (audio->isProxy)
    {
        // The engine's own file, complete once it is there.
        juce::WavAudioFormat wav;

        if (auto stream = audio->file.createInputStream())
            reader.reset (wav.createReaderFor (stream.release(), true));
    }
    else
    {
        // A file from outside: decoded only by the engine's reader of checked files.
        reader = createAudioFileReader (audio->file);
    }

    source = std::make_unique<ClipSourceReader> (std::move (reader), audio->lengthInSamples);
    sourceOpen.store (true, std::memory_order_release);
    return source->isOpen();
}

void ClipAudioStream::fillFrames (float* const* dest, juce::int64 clipFrame, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        const auto frame = clipFrame + done;
        const int left = numFrames - done;
        float* const part[2] = { dest[0] + done, dest[1] + done };

        if (frame < 0 || frame >= timing.length || source == nullptr)
        {
            const int silent = frame < 0 ? (int) juce::jmin ((juce::int64) left, -frame) : left;
            juce::FloatVectorOperations::clear (part[0], silent);
            juce::FloatVectorOperations::clear (part[1], silent);
            done += silent;
            continue;
        }

        const int span = (int) juce::jmin ((juce::int64) left, timing.length - frame);
        source->read (part, timing, frame, span);
        done += span;
    }

    if (channels == Channels::leftOnly)
        juce::FloatVectorOperations::copy (dest[1], dest[0], numFrames);
    else if (channels == Channels::rightOnly)
        juce::FloatVectorOperations::copy (dest[0], dest[1], numFrames);
}

void ClipAudioStream::readNow (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames)
{
    if (! sourceOpen.load (std::memory_order_acquire) && audio->proxy != nullptr && audio->proxy->waitUntilMade (-1))
        openSource();

    float* const out[2] = { dest.getWritePointer (0, destStart), dest.getWritePointer (1, destStart) };
    fillFrames (out, clipFrame, numFrames);
}

void ClipAudioStream::fillKept (KeptFrames& kept, juce::int64 start, int maxLength)
{
    kept.start = start;
    kept.length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxLength, timing.length - start);
    float* const dest[2] = { kept.audio.getWritePointer (0), kept.audio.getWritePointer (1) };
    fillFrames (dest, kept.start, kept.length);
}

//==============================================================================
void ClipAudioStream::startStreaming (juce::TimeSliceThread& t, juce::int64 cueFrame, juce::int64 returnFrame)
{
    jassert (thread == nullptr);
    chunkAudio.setSize (2, framesPerChunk * numChunkSlots);
    chunkAudio.clear();
    head.audio.setSize (2, headFrames);
    cue.audio.setSize (2, cueFrames);

    const bool keepsReturn = returnFrame >= 0 && returnFrame < timing.length;

    if (keepsReturn)
    {
        returned.audio.setSize (2, returnFrames);
        returned.start = returnFrame;
    }

    readerGeneration = 1;
    const auto cue = juce::jlimit ((juce::int64) 0, timing.length, cueFrame);
    requestedFrame.store (cue);
    requestedGeneration.store (readerGeneration, std::memory_order_release);
    playingAt.store (cue);

    if (sourceOpen.load (std::memory_order_acquire))
    {
        // Ready before the audio thread sees it, so playing on from the cue, or jumping back,
        // needs no disk at all.
        if (keepsReturn)
        {
            fillKept (returned, returnFrame, returnFrames);
            returnReady.store (true, std::memory_order_release);
        }

        fillAhead();
    }

    thread = &t;
    thread->addTimeSliceClient (this);
}

void ClipAudioStream::fillAhead()
{
    for (;;)
    {
        const auto generation = requestedGeneration.load (std::memory_order_acquire);

        if (generation != writerGeneration)
        {
            writerGeneration = generation;
            nextFrameToWrite = requestedFrame.load (std::memory_order_relaxed);
        }

        if (nextFrameToWrite >= timing.length)
            return;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 == 0)
            return;

        const int slot = start1;
        const int numFrames = (int) juce::jmin ((juce::int64) framesPerChunk, timing.length - nextFrameToWrite);
        float* const dest[2] = { chunkAudio.getWritePointer (0, slot * framesPerChunk),
                                 chunkAudio.getWritePointer (1, slot * framesPerChunk) };
        fillFrames (dest, nextFrameToWrite, numFrames);

        chunkStart[(size_t) slot] = nextFrameToWrite;
        chunkLength[(size_t) slot] = numFrames;
        chunkGeneration[(size_t) slot] = writerGeneration;
        fifo.finishedWrite (1);
        nextFrameToWrite += numFrames;
        servedGeneration.store (writerGeneration, std::memory_order_release);
    }
}

void ClipAudioStream::fillCueIfWanted()
{
    auto wanted = cueWanted.load (std::memory_order_acquire);

    if (wanted < 0)
        return;

    // The audio thread may be reading the cue right now: then it is refilled on the next slice.
    auto state = cueState.load (std::memory_order_acquire);

    if (state == cueReading || ! cueState.compare_exchange_strong (state, cueFilling, std::memory_order_acq_rel))
        return;

    // Taken, unless a newer jump was announced meanwhile (that one is read on the next slice).
    cueWanted.compare_exchange_strong (wanted, -1);
    cueFilledFrom.store (-1, std::memory_order_release);
    fillKept (cue, wanted, cueFrames);
    cueFilledFrom.store (cue.start, std::memory_order_release);
    cueState.store (cueFilled, std::memory_order_release);
}

int ClipAudioStream::useTimeSlice()
{
    if (! sourceOpen.load (std::memory_order_acquire))
    {
        if (! audio->isReadyToPlay())
            return audio->proxy->hasFailed() ? 1000 : 20;

        openSource();

        if (returned.audio.getNumSamples() > 0)
        {
            fillKept (returned, returned.start, returnFrames);
            returnReady.store (true, std::memory_order_release);
        }

        // The proxy came while playing went on: reading starts a little after where it is now.
        writerGeneration = requestedGeneration.load (std::memory_order_acquire);
        nextFrameToWrite = juce::jmax (requestedFrame.load(), playingAt.load() + seekLeadFrames);
    }

    fillCueIfWanted();

    if (! headReady.load (std::memory_order_relaxed))
    {
        fillKept (head, 0, headFrames);
        headReady.store (true, std::memory_order_release);
    }

    fillAhead();

    // With nothing else to read, a step through the file, so that a jump far into it later
    // finds its place at once.
    if (! passedWholeFile && cueWanted.load (std::memory_order_relaxed) < 0 && isAheadFull())
        passedWholeFile = ! source->passThroughFile();

    // Requests after a jump are served within a couple of milliseconds.
    return 2;
}

bool ClipAudioStream::isAheadFull() const noexcept
{
    return fifo.getFreeSpace() == 0 || nextFrameToWrite >= timing.length;
}

//==============================================================================
void ClipAudioStream::cueJumpTo (juce::int64 clipFrame)
{
    if (thread == nullptr || isReadyToJumpTo (clipFrame))
        return;

    cueWanted.store (juce::jmax ((juce::int64) 0, clipFrame - cueFramesBefore), std::memory_order_release);
    thread->moveToFrontOfQueue (this);
}

bool ClipAudioStream::isReadyToJumpTo (juce::int64 frame) const noexcept
{
    if (frame < 0 || frame >= timing.length || ! sourceOpen.load (std::memory_order_acquire))
        return true;

    auto enoughKept = [&] (juce::int64 start, juce::int64 length)
    {
        const auto end = start + length;
        return frame >= start && frame < end && (end - frame >= keptFramesAhead || end == timing.length);
    };

    if (headReady.load (std::memory_order_acquire) && enoughKept (head.start, head.length))
        return true;

    if (returnReady.load (std::memory_order_acquire) && enoughKept (returned.start, returned.length))
        return true;

    const auto cueStart = cueFilledFrom.load (std::memory_order_acquire);
    return cueStart >= 0 && enoughKept (cueStart, juce::jmin ((juce::int64) cueFrames, timing.length - cueStart));
}

void ClipAudioStream::requestFrom (juce::int64 clipFrame) noexcept
{
    lastRequestedFrame = clipFrame;
    ++readerGeneration;
    requestedFrame.store (clipFrame, std::memory_order_relaxed);
    requestedGeneration.store (readerGeneration, std::memory_order_release);
    fifo.finishedRead (fifo.getNumReady());
}

int ClipAudioStream::copyKept (const KeptFrames& kept, float* left, float* right, juce::int64 frame, juce::int64 end,
                               bool justJumped) noexcept
{
    if (! kept.holds (frame))
        return 0;

    const auto count = (int) (juce::jmin (end, kept.end()) - frame);
    const auto from = (int) (frame - kept.start);
    juce::FloatVectorOperations::copy (left, kept.audio.getReadPointer (0, from), count);
    juce::FloatVectorOperations::copy (right, kept.audio.getReadPointer (1, from), count);

    // The thread reads on from the end of the kept frames, while they play.
    if (justJumped || lastRequestedFrame != kept.end())
        requestFrom (kept.end());

    return count;
}

int ClipAudioStream::playFromKeptFrames (float* left, float* right, juce::int64 frame, juce::int64 end, bool justJumped) noexcept
{
    auto expected = (int) cueFilled;

    if (cueState.compare_exchange_strong (expected, cueReading, std::memory_order_acquire))
    {
        const auto played = copyKept (cue, left, right, frame, end, justJumped);
        cueState.store (cueFilled, std::memory_order_release);

        if (played > 0)
            return played;
    }

    if (returnReady.load (std::memory_order_acquire))
        if (const auto played = copyKept (returned, left, right, frame, end, justJumped))
            return played;

    if (headReady.load (std::memory_order_acquire))
        if (const auto played = copyKept (head, left, right, frame, end, justJumped))
            return played;

    return 0;
}

void ClipAudioStream::readStreamed (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames) noexcept
{
    auto* left = dest.getWritePointer (0, destStart);
    auto* right = dest.getWritePointer (1, destStart);
    const bool jumped = clipFrame != expectedNextFrame;
    const auto end = clipFrame + numFrames;
    expectedNextFrame = end;

    auto silence = [&] (juce::int64 from, juce::int64 to)
    {
        juce::FloatVectorOperations::clear (left + (from - clipFrame), (int) (to - from));
        juce::FloatVectorOperations::clear (right + (from - clipFrame), (int) (to - from));
    };

    // A proxy still being made: nothing to play yet.
    if (! sourceOpen.load (std::memory_order_acquire))
    {
        silence (clipFrame, end);
        playingAt.store (end, std::memory_order_relaxed);
        return;
    }

    for (auto frame = clipFrame; frame < end;)
    {
        if (frame < 0 || frame >= timing.length)
        {
            const auto to = frame < 0 ? juce::jmin (end, (juce::int64) 0) : end;
            silence (frame, to);
            frame = to;
            continue;
        }

        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        const bool jumpedHere = jumped && frame == clipFrame;

        if (size1 > 0)
        {
            const auto slot = (size_t) start1;
            const auto first = chunkStart[slot];
            const auto last = first + chunkLength[slot];

            if (chunkGeneration[slot] != readerGeneration || last <= frame)
            {
                fifo.finishedRead (1);    // read for an earlier request, or already played
                continue;
            }

            if (first <= frame)
            {
                const auto to = juce::jmin (last, end);
                const auto count = (int) (to - frame);
                const auto from = (int) slot * framesPerChunk + (int) (frame - first);
                juce::FloatVectorOperations::copy (left + (frame - clipFrame), chunkAudio.getReadPointer (0, from), count);
                juce::FloatVectorOperations::copy (right + (frame - clipFrame), chunkAudio.getReadPointer (1, from), count);
                frame = to;

                if (to == last)
                    fifo.finishedRead (1);

                continue;
            }
        }

        // Not in the ring (it is empty, or holds only later frames): perhaps kept.
        if (const auto played = playFromKeptFrames (left + (frame - clipFrame), right + (frame - clipFrame), frame, end, jumpedHere))
        {
            frame += played;
            continue;
        }

        if (size1 > 0 && ! jumpedHere)
        {
            // Waiting for the frames a request asked for, which begin further on.
            const auto to = juce::jmin (chunkStart[(size_t) start1], end);
            silence (frame, to);
            frame = to;
            continue;
        }

        silence (frame, end);
        underruns.fetch_add (1, std::memory_order_relaxed);

        // After a jump the thread is asked to read from the next block on. Otherwise it has
        // fallen behind (it already wrote for this request, and the ring ran dry): it is asked to
        // start a little further on. A request not yet answered is left to be answered.
        if (jumpedHere)
            requestFrom (end);
        else if (servedGeneration.load (std::memory_order_acquire) == readerGeneration)
            requestFrom (end + seekLeadFrames);

        return;
    }
}

} // namespace daw
