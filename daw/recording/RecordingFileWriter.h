#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace daw
{

/** Writes recorded audio to a WAV file without ever making the audio thread wait.

    The file is a complete WAV file at any moment it is looked at from outside (within half a
    second): its header is rewritten with the length written so far that often. After a failed
    write nothing more goes into the file, and finish() mends its lengths to the audio it holds.

    The audio thread copies each block into a lock-free FIFO; a writer thread (shared by all
    recordings) drains the FIFO into the file. When the FIFO is full, the block is dropped and
    counted rather than blocking the audio thread; the FIFO holds several seconds, so this only
    happens when the disk stalls for that long. */
class RecordingFileWriter : private juce::TimeSliceClient
{
public:
    explicit RecordingFileWriter (juce::TimeSliceThread& writerThread);
    ~RecordingFileWriter() override;

    /** Message thread: creates the file and readies the FIFO. The metadata goes into the WAV
        header (e.g. BWAV time reference). */
    juce::Result open (const juce::File&, double sampleRate, int numChannels, int bitsPerSample = 24,
                       const juce::StringPairArray& metadata = {}, double fifoSeconds = 8.0);

    /** Audio thread: queues samples for the file. Returns false when nothing was taken (not open,
        finished, or the FIFO is full). */
    bool write (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Message thread: stops taking audio, writes everything already queued and closes the file.
        Returns the number of sample frames in the file. Safe to call more than once. */
    juce::int64 finish();

    /** Told of every block as it reaches the file, on the writer thread (never the audio
        thread). Set before open. */
    using BlockObserver = std::function<void (const juce::AudioBuffer<float>&, int startInBuffer, int numSamples)>;
    void setBlockObserver (BlockObserver o)              { blockObserver = std::move (o); }

    bool isOpen() const noexcept                         { return accepting.load(); }
    const juce::File& getFile() const noexcept           { return file; }
    juce::int64 getNumSamplesDropped() const noexcept    { return samplesDropped.load(); }

    /** True once a write to the file failed (disk full, file removed): the writer then stops
        taking audio and the file holds, with a matching header, what was written before. */
    bool hasFailed() const noexcept                      { return failed.load(); }

private:
    juce::TimeSliceThread& thread;
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> fifoBuffer;
    std::unique_ptr<juce::AbstractFifo> fifo;
    BlockObserver blockObserver;
    juce::CriticalSection drainLock;            // writer thread vs. message thread, never audio
    std::atomic<bool> accepting { false };
    std::atomic<int> audioThreadsInside { 0 };
    std::atomic<juce::int64> samplesDropped { 0 };
    juce::int64 samplesWritten = 0;
    juce::int64 samplesAtLastHeader = 0, headerInterval = 0;
    std::atomic<bool> failed { false };
    std::atomic<bool> streamFailed { false };   // set by the file stream at its first failed write

    int useTimeSlice() override;
    void drain();
    void noteWriteFailure();

    JUCE_DECLARE_NON_COPYABLE (RecordingFileWriter)
};

} // namespace daw
