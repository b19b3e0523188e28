#pragma once

#include "daw/engine/PlayableAudio.h"
#include "daw/graph/ClipTiming.h"

#include <array>
#include <atomic>

namespace daw
{

/** The sound of one wave clip, read from its file on disk, two channels at the device rate.

    Offline renders read it directly (readNow), waiting on the disk as they may. Live playback reads
    it from a buffer that a background thread keeps about a second ahead (startStreaming, then
    readStreamed on the audio thread, which never waits, locks or allocates: where the buffer does
    not hold the frames asked for it plays silence and asks the thread to read from a little
    later on). Memory stays bounded: the file is read a piece at a time. */
class ClipAudioStream : private juce::TimeSliceClient
{
public:
    /** Which of the source's channels play: both (mono sources on both sides), or one side on both. */
    enum class Channels { both, leftOnly, rightOnly };

    ClipAudioStream (std::shared_ptr<const PlayableAudio>, ClipTiming, Channels);
    ~ClipAudioStream() override;

    const ClipTiming& getTiming() const noexcept   { return timing; }

    /** Frames [clipFrame, clipFrame + numFrames) into channels 0 and 1 of dest from destStart.
        May wait on the disk. */
    void readNow (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames);

    /** Fills the read-ahead buffer from cueFrame on (here, now), then keeps it filled on the thread.
        The first frames from returnFrame (where playback will jump back to, such as the start of
        the transport's loop; negative for none) are also kept, for good, so that a jump there
        plays at once while the thread reads on from after them. Call once, before the audio
        thread first reads. */
    void startStreaming (juce::TimeSliceThread&, juce::int64 cueFrame, juce::int64 returnFrame = -1);

    /** As readNow, from the read-ahead buffer; audio thread. */
    void readStreamed (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames) noexcept;

    /** Blocks that found frames missing from the read-ahead buffer (played as silence). */
    int getNumUnderruns() const noexcept           { return underruns.load (std::memory_order_relaxed); }

    static constexpr int framesPerChunk = 4096;
    static constexpr int numChunkSlots = 16;
    /** How far past the block that missed the read-ahead thread is asked to start. */
    static constexpr int seekLeadFrames = 1024;
    /** Frames kept from the return point: long enough for the thread to read on from after them. */
    static constexpr int returnFrames = 16384;

private:
    /** Reads the played file. Proxies (files of this engine's own) are mapped into memory a window
        at a time; the user's own files are read with plain file reads, because a mapped file that
        another program cuts short would kill the process on the next read of the lost pages. */
    class SourceReader
    {
    public:
        explicit SourceReader (const PlayableAudio&);
        void read (float* const* dest, int numDest, juce::int64 sourceFrame, int numFrames);

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::MemoryMappedAudioFormatReader* mapped = nullptr;
        juce::int64 length = 0;
    };

    std::shared_ptr<const PlayableAudio> audio;
    const ClipTiming timing;
    const Channels channels;
    SourceReader source;

    // The read-ahead buffer: chunks of consecutive clip frames, each tagged with the request
    // (generation) it was read for. The thread writes, the audio thread reads and discards.
    juce::AbstractFifo fifo { numChunkSlots };
    juce::AudioBuffer<float> chunkAudio;
    std::array<juce::int64, numChunkSlots> chunkStart {};
    std::array<int, numChunkSlots> chunkLength {};
    std::array<juce::uint32, numChunkSlots> chunkGeneration {};

    // Requests from the audio thread: read on from this frame.
    std::atomic<juce::int64> requestedFrame { 0 };
    std::atomic<juce::uint32> requestedGeneration { 0 };
    std::atomic<juce::uint32> servedGeneration { 0 };
    std::atomic<int> underruns { 0 };

    // The frames from the return point: written before streaming starts, only read afterwards.
    juce::AudioBuffer<float> returnAudio;
    juce::int64 returnStart = 0;
    int returnLength = 0;

    // Owned by the audio thread.
    juce::uint32 readerGeneration = 0;
    juce::int64 expectedNextFrame = -1;
    juce::int64 lastRequestedFrame = -1;

    // Owned by the reading thread.
    juce::uint32 writerGeneration = 0;
    juce::int64 nextFrameToWrite = 0;

    juce::TimeSliceThread* thread = nullptr;

    void fillFrames (float* const* dest, juce::int64 clipFrame, int numFrames);
    void fillAhead();
    void requestFrom (juce::int64 clipFrame) noexcept;
    /** Plays frames from the kept return frames, if frame is among them; the frames played. The
        thread is asked to read on after them (again, after a jump). */
    int playFromReturnFrames (float* left, float* right, juce::int64 frame, juce::int64 end, bool justJumped) noexcept;
    int useTimeSlice() override;
};

} // namespace daw
