#pragma once

#include "daw/engine/PlayableAudio.h"
#include "daw/engine/ClipSourceReader.h"
#include "daw/engine/ClipTiming.h"

#include <array>
#include <atomic>

namespace daw
{

/** The sound of one wave clip, read from its file on disk (its own file in any format, decoded
    and converted to the device rate as it plays, or a time-stretched proxy), two channels at the
    device rate.

    Offline renders read it directly (readNow), waiting on the disk, and on a proxy still being
    made, as they may. Live playback reads it from memory that a background thread keeps filled
    (startStreaming, then readStreamed on the audio thread, which never waits, locks or
    allocates): a ring of chunks read about a second ahead of the play position, and frames kept
    for jumps: the clip's first frames, the first frames from where the transport jumps back to
    (the start of its loop), and the frames from where a jump has been announced (cueJumpTo).
    Where none of these holds the frames asked for, the block plays silence and the thread is
    asked to read on from the next block. Memory stays bounded: the file is read a piece at a time.
    A proxy still being made plays as silence until it is there. */
class ClipAudioStream : private juce::TimeSliceClient
{
public:
    /** Which of the source's channels play: both (mono sources on both sides), or one side on both. */
    enum class Channels { both, leftOnly, rightOnly };

    /** Opens the file (here, on the message thread) when it is there; a proxy still being made
        is opened by whoever first reads it once it is made. */
    ClipAudioStream (std::shared_ptr<const PlayableAudio>, ClipTiming, Channels);
    ~ClipAudioStream() override;

    const ClipTiming& getTiming() const noexcept   { return timing; }

    /** True while it plays a proxy that is still being made (and has not failed). */
    bool isWaitingForProxy() const noexcept        { return audio->proxy != nullptr && ! audio->proxy->isFinished(); }

    /** Frames [clipFrame, clipFrame + numFrames) into channels 0 and 1 of dest from destStart.
        May wait on the disk, and until a proxy is made. */
    void readNow (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames);

    /** Fills the read-ahead ring from cueFrame on (here, now), then keeps it filled on the thread.
        The first frames from returnFrame (where playback will jump back to, such as the start of
        the transport's loop; negative for none) are also kept, for good, as are the clip's first
        frames (read on the thread). Call once, before the audio thread first reads. */
    void startStreaming (juce::TimeSliceThread&, juce::int64 cueFrame, juce::int64 returnFrame = -1);

    /** Message thread, while streaming: has the thread read the frames from clipFrame, ahead of a
        jump there, unless they are kept already. */
    void cueJumpTo (juce::int64 clipFrame);

    /** Whether a jump to the frame would play at once: the frames are kept, or the frame lies
        outside the clip, or there is nothing to play yet. */
    bool isReadyToJumpTo (juce::int64 clipFrame) const noexcept;

    /** As readNow, from memory; audio thread. */
    void readStreamed (juce::AudioBuffer<float>& dest, int destStart, juce::int64 clipFrame, int numFrames) noexcept;

    /** Blocks that found frames missing from memory (played as silence). */
    int getNumUnderruns() const noexcept           { return underruns.load (std::memory_order_relaxed); }

    static constexpr int framesPerChunk = 4096;
    static constexpr int numChunkSlots = 16;
    /** How far past the block that missed the read-ahead thread is asked to start when it is
        behind (not after a jump). */
    static constexpr int seekLeadFrames = 1024;
    /** Frames kept from the return point: long enough for the thread to read on from after them. */
    static constexpr int returnFrames = 16384;
    /** Frames kept from the clip's start, and from an announced jump. */
    static constexpr int headFrames = 8192;
    static constexpr int cueFrames = 8192;

private:
    /** Consecutive frames of the clip kept in memory. */
    struct KeptFrames
    {
        juce::AudioBuffer<float> audio;
        juce::int64 start = 0;
        int length = 0;

        bool holds (juce::int64 frame) const noexcept   { return frame >= start && frame < start + length; }
        juce::int64 end() const noexcept                { return start + length; }
    };

    std::shared_ptr<const PlayableAudio> audio;
    const ClipTiming timing;
    const Channels channels;
    std::unique_ptr<ClipSourceReader> source;   // null until the file is there

    // The read-ahead ring: chunks of consecutive clip frames, each tagged with the request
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
    /** Where the audio thread would play next while the file is not there yet. */
    std::atomic<juce::int64> playingAt { 0 };
    std::atomic<bool> sourceOpen { false };

    // Kept frames: the clip's start and the return point are written once by one thread and then
    // only read (each published by its flag); the cue is refilled for every announced jump, owned
    // by whoever holds cueState (the thread while filling, the audio thread while reading).
    KeptFrames head, returned, cue;
    std::atomic<bool> headReady { false }, returnReady { false };
    enum { cueEmpty, cueFilling, cueFilled, cueReading };
    std::atomic<int> cueState { cueEmpty };
    std::atomic<juce::int64> cueWanted { -1 };      // message thread -> reading thread
    std::atomic<juce::int64> cueFilledFrom { -1 };  // where the filled cue starts

    // Owned by the audio thread.
    juce::uint32 readerGeneration = 0;
    juce::int64 expectedNextFrame = -1;
    juce::int64 lastRequestedFrame = -1;

    // Owned by the reading thread.
    juce::uint32 writerGeneration = 0;
    juce::int64 nextFrameToWrite = 0;
    bool passedWholeFile = false;

    juce::TimeSliceThread* thread = nullptr;

    bool openSource();
    void fillFrames (float* const* dest, juce::int64 clipFrame, int numFrames);
    void fillKept (KeptFrames&, juce::int64 start, int maxLength);
    void fillAhead();
    void fillCueIfWanted();
    /** True when the ring holds all it can, or the clip's end. Reading thread. */
    bool isAheadFull() const noexcept;
    void requestFrom (juce::int64 clipFrame) noexcept;
    /** Plays frames kept in memory, if the frame is among them; the frames played. The thread is
        asked to read on after them (again, after a jump). */
    int playFromKeptFrames (float* left, float* right, juce::int64 frame, juce::int64 end, bool justJumped) noexcept;
    int copyKept (const KeptFrames&, float* left, float* right, juce::int64 frame, juce::int64 end,
                  bool justJumped) noexcept;
    int useTimeSlice() override;
};

} // namespace daw
