#include "daw/recording/StopOnFailureOutputStream.h"

namespace daw
{

StopOnFailureOutputStream::StopOnFailureOutputStream (std::unique_ptr<juce::FileOutputStream> fileStream,
                                                      std::atomic<bool>& failedFlag)
    : file (std::move (fileStream)), failed (failedFlag)
{
    checkFile();
}

bool StopOnFailureOutputStream::checkFile()
{
    if (failed.load())
        return false;

    if (file->getStatus().wasOk())
        return true;

    positionAfterFailure = file->getPosition();
    failed = true;
    return false;
}

void StopOnFailureOutputStream::flush()
{
    if (checkFile())
    {
        file->flush();
        checkFile();
    }
}

bool StopOnFailureOutputStream::setPosition (juce::int64 newPosition)
{
    // After a failure the position is only pretended, so a writer going back to rewrite its
    // header carries on without touching the file.
    if (! checkFile())
    {
        positionAfterFailure = newPosition;
        return true;
    }

    const bool moved = file->setPosition (newPosition);   // flushes what is buffered first
    checkFile();
    return moved || failed.load();
}

juce::int64 StopOnFailureOutputStream::getPosition()
{
    return failed.load() ? positionAfterFailure : file->getPosition();
}

bool StopOnFailureOutputStream::write (const void* data, size_t numBytes)
{
    if (! checkFile())
        return false;

    const bool ok = file->write (data, numBytes);

    if (! ok && checkFile())
    {
        // A short write without an errno: treat it as the failure it is.
        positionAfterFailure = file->getPosition();
        failed = true;
    }

    return checkFile();
}

bool StopOnFailureOutputStream::writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat)
{
    if (! checkFile())
        return false;

    const bool ok = file->writeRepeatedByte (byte, numTimesToRepeat);

    if (! ok && checkFile())
    {
        positionAfterFailure = file->getPosition();
        failed = true;
    }

    return checkFile();
}

} // namespace daw
