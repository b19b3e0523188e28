#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace daw
{

/** A file stream that takes nothing more once a write to it has failed (disk full, file too
    large, file gone).

    It buffers writes itself and hands them to an unbuffered file stream, so every short write is
    seen: a buffered juce::FileOutputStream can lose the tail of its buffer in a flush nobody hears
    of (inside a seek, or on closing). And a juce::FileOutputStream keeps its error once a write fails and refuses every later
    write except runs of repeated bytes: a WAV writer rewriting its header after a failure would
    put only the header's zero padding at the start of the file, over the header the file had.
    Behind this stream nothing written after the first failure reaches the file, so the last
    header that did reach it stays, and the file's lengths can be mended from what it holds.

    `failedFlag` is set at the first failure; it may be read from any thread and must outlive the
    stream. */
class StopOnFailureOutputStream : public juce::OutputStream
{
public:
    /** Creates or opens the file for writing at its end (delete it first for a new file). */
    StopOnFailureOutputStream (const juce::File&, std::atomic<bool>& failedFlag);

    /** Writes what is buffered; a failure then shows in the flag. */
    ~StopOnFailureOutputStream() override;

    bool openedOk() const noexcept      { return file.openedOk(); }

    /** A write that would carry the file past this many bytes fails as a full disk would; the
        file keeps what came before it. Negative: no limit (the default). */
    void setSizeLimit (juce::int64 maxBytes) noexcept     { sizeLimit = maxBytes; }

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;
    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override;

private:
    static constexpr size_t bufferSize = 32768;   // as much as a juce::FileOutputStream buffers

    juce::FileOutputStream file;
    std::atomic<bool>& failed;
    juce::HeapBlock<char> buffer { bufferSize };
    size_t bytesInBuffer = 0;
    juce::int64 positionAfterFailure = 0;
    juce::int64 sizeLimit = -1;

    void writeBuffer();

    /** Latches the failure if the file stream has one; true while all is well. */
    bool checkFile();
    void latchFailure();
};

} // namespace daw
