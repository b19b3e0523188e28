#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace daw
{

/** A file stream that takes nothing more once a write to it has failed (disk full, file too
    large, file gone).

    A juce::FileOutputStream keeps its error once a write fails and refuses every later write,
    except that it still buffers runs of repeated bytes. A WAV writer that rewrites its header
    after a failure therefore puts only the header's zero padding at the start of the file, over
    the header the file had: the take becomes unreadable. Behind this stream, nothing written after
    the first failure reaches the file, so the last header that did reach it stays, and the file's
    lengths can be mended from what it really holds.

    `failedFlag` is set at the first failure; it may be read from any thread and must outlive the
    stream. */
class StopOnFailureOutputStream : public juce::OutputStream
{
public:
    StopOnFailureOutputStream (std::unique_ptr<juce::FileOutputStream> fileStream, std::atomic<bool>& failedFlag);

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;
    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override;

private:
    std::unique_ptr<juce::FileOutputStream> file;
    std::atomic<bool>& failed;
    juce::int64 positionAfterFailure = 0;

    /** Latches the failure if the file stream has one; true while all is well. */
    bool checkFile();
};

} // namespace daw
