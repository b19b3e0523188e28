#include "daw/graph/ClipAudioStream.h"

namespace daw
{

namespace
{
    /** About three seconds at 44.1 kHz: remapping is rare, and the mapped pages stay few. */
    constexpr juce::int64 framesPerWindow = 1 << 17;
}

//==============================================================================
ClipAudioStream::SourceReader::SourceReader (const PlayableAudio& audio)
{
    if (audio.isProxy)
    {
        auto mappedReader = createMappedReader (audio.file);
        mapped = mappedReader.get();
        reader = std::move (mappedReader);
    }
    else
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;

        juce::AudioFormat* formats[] = { &wav, &aiff };

        for (auto* format : formats)
        {
            // A reader owns its stream; a format that refuses the file deletes it.
            if (auto stream = audio.file.createInputStream())
                reader.reset (format->createReaderFor (stream.release(), true));

            if (reader != nullptr)
                break;
        }
    }

    length = reader != nullptr ? juce::jmin (reader->lengthInSamples, audio.lengthInSamples) : 0;
}

void ClipAudioStream::SourceReader::read (float* const* dest, int numDest, juce::int64 sourceFrame, int numFrames)
{
    for (int ch = 0; ch < numDest; ++ch)
        juce::FloatVectorOperations::clear (dest[ch], numFrames);

    const auto first = juce::jmax (sourceFrame, (juce::int64) 0);
    const auto last = juce::jmin (sourceFrame + numFrames, length);

    if (reader == nullptr || last <= first)
        return;

    const juce::Range<juce::int64> wanted (first, last);

    if (mapped != nullptr && ! mapped->getMappedSection().contains (wanted))
    {
        const auto windowEnd = juce::jmin (length, first + juce::jmax (framesPerWindow, wanted.getLength()));

        if (! mapped->mapSectionOfFile ({ first, windowEnd }) || ! mapped->getMappedSection().contains (wanted))
            return;
    }

    const auto skip = (int) (first - sourceFrame);
    float* shifted[2] = {};

    for (int ch = 0; ch < juce::jmin (numDest, 2); ++ch)
        shifted[ch] = dest[ch] + skip;

    reader->read (shifted, juce::jmin (numDest, (int) reader->numChannels, 2), first, (int) (last - first));
}

//==============================================================================
ClipAudioStream::ClipAudioStream (std::shared_ptr<const PlayableAudio> a, ClipTiming t, Channels c)
    : audio (std::move (a)), timing (t), channels (c), source (*audio)
{
}

ClipAudioStream::~ClipAudioStream()
{
    if (thread != nullptr)
        thread->removeTimeSliceClient (this);
}

void ClipAudioStream::fillFrames (float* const* dest, juce::int64 clipFrame, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        const auto frame = clipFrame + done;
        const int left = numFrames - done;
        float* const part[2] = { dest[0] + done, dest[1] + done };

        if (frame < 0 || frame >= timing.length)
        {
            const int silent = frame < 0 ? (int) juce::jmin ((juce::int64) left, -frame) : left;
            juce::FloatVectorOperations::clear (part[0], silent);
            juce::FloatVectorOperations::clear (part[1], silent);
            done += silent;
            continue;
        }

        const int span = (int) juce::jmin ((juce::int64) left, timing.length - frame, timing.framesBeforeWrap (frame));
        source.read (part, 2, timing.sourceFrameAt (frame), span);
        done += span;
    }

    const bool mono = audio->numChannels < 2;

    if (mono || channels == Channels::leftOnly)
        juce::FloatVectorOperations::copy (dest[1], dest[0], numFrames);
    else if (channels == Channels::rightOnly)
        juce::FloatVectorOperations::copy (dest[0], dest[1], numFrames);
}

void ClipAudioStream::readNow (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames)
{
    float* const out[2] = { dest.getWritePointer (0, destStart), dest.getWritePointer (1, destStart) };
    fillFrames (out, clipFrame, numFrames);
}

//==============================================================================
void ClipAudioStream::startStreaming (juce::TimeSliceThread& t, juce::int64 cueFrame, juce::int64 returnFrame)
{
    jassert (thread == nullptr);
    chunkAudio.setSize (2, framesPerChunk * numChunkSlots);
    chunkAudio.clear();

    if (returnFrame >= 0 && returnFrame < timing.length)
    {
        returnStart = returnFrame;
        returnLength = (int) juce::jmin ((juce::int64) returnFrames, timing.length - returnFrame);
        returnAudio.setSize (2, returnLength);
        float* const dest[2] = { returnAudio.getWritePointer (0), returnAudio.getWritePointer (1) };
        fillFrames (dest, returnStart, returnLength);
    }

    readerGeneration = 1;
    requestedFrame.store (juce::jlimit ((juce::int64) 0, timing.length, cueFrame));
    requestedGeneration.store (readerGeneration, std::memory_order_release);

    // Ready before the audio thread sees it, so playing on from the cue needs no disk at all.
    fillAhead();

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
            servedGeneration.store (generation, std::memory_order_release);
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
    }
}

int ClipAudioStream::useTimeSlice()
{
    fillAhead();
    // Requests after a jump are served within a couple of milliseconds.
    return 2;
}

int ClipAudioStream::playFromReturnFrames (float* left, float* right, juce::int64 frame, juce::int64 end, bool justJumped) noexcept
{
    const auto returnEnd = returnStart + returnLength;

    if (frame < returnStart || frame >= returnEnd)
        return 0;

    const auto count = (int) (juce::jmin (end, returnEnd) - frame);
    const auto from = (int) (frame - returnStart);
    juce::FloatVectorOperations::copy (left, returnAudio.getReadPointer (0, from), count);
    juce::FloatVectorOperations::copy (right, returnAudio.getReadPointer (1, from), count);

    // The thread reads on from the end of the kept frames, while they play.
    if (justJumped || lastRequestedFrame != returnEnd)
        requestFrom (returnEnd);

    return count;
}

void ClipAudioStream::requestFrom (juce::int64 clipFrame) noexcept
{
    lastRequestedFrame = clipFrame;
    ++readerGeneration;
    requestedFrame.store (clipFrame, std::memory_order_relaxed);
    requestedGeneration.store (readerGeneration, std::memory_order_release);
    fifo.finishedRead (fifo.getNumReady());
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

        if (size1 == 0 || (jumpedHere && chunkStart[(size_t) start1] > frame))
        {
            if (const auto played = playFromReturnFrames (left + (frame - clipFrame), right + (frame - clipFrame), frame, end, jumpedHere))
            {
                frame += played;
                continue;
            }
        }

        if (size1 == 0)
        {
            // Nothing buffered: unless the thread is already on its way, ask it to read on from a
            // little after this block.
            silence (frame, end);
            underruns.fetch_add (1, std::memory_order_relaxed);

            if (jumped || servedGeneration.load (std::memory_order_acquire) == readerGeneration)
                requestFrom (end + seekLeadFrames);

            return;
        }

        const auto slot = (size_t) start1;
        const auto first = chunkStart[slot];
        const auto last = first + chunkLength[slot];

        if (chunkGeneration[slot] != readerGeneration || last <= frame)
        {
            fifo.finishedRead (1);    // read for an earlier request, or already played
            continue;
        }

        if (first > frame)
        {
            if (jumped && frame == clipFrame)
            {
                // Playback jumped back before what is buffered.
                silence (frame, end);
                underruns.fetch_add (1, std::memory_order_relaxed);
                requestFrom (end + seekLeadFrames);
                return;
            }

            // Waiting for the frames a request asked for (playing kept frames meanwhile).
            if (const auto played = playFromReturnFrames (left + (frame - clipFrame), right + (frame - clipFrame), frame, end, false))
            {
                frame += played;
                continue;
            }

            const auto to = juce::jmin (first, end);
            silence (frame, to);
            frame = to;
            continue;
        }

        const auto to = juce::jmin (last, end);
        const auto count = (int) (to - frame);
        const auto from = (int) slot * framesPerChunk + (int) (frame - first);
        juce::FloatVectorOperations::copy (left + (frame - clipFrame), chunkAudio.getReadPointer (0, from), count);
        juce::FloatVectorOperations::copy (right + (frame - clipFrame), chunkAudio.getReadPointer (1, from), count);
        frame = to;

        if (to == last)
            fifo.finishedRead (1);
    }
}

} // namespace daw
