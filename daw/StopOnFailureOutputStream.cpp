#include "daw/StopOnFailureOutputStream.h"

#include <algorithm>
#include <cstring>

namespace daw
{

StopOnFailureOutputStream::StopOnFailureOutputStream (const juce::File& f, std::atomic<bool>& failedFlag)
    : file (f, 0), failed (failedFlag)
{
}

void StopOnFailureOutputStream::latchFailure()
{
    if (! failed.exchange (true))
        positionAfterFailure = file.getPosition();
}

bool StopOnFailureOutputStream::checkFile()
{
    if (! failed.load() && file.getStatus().failed())
        latchFailure();

    return ! failed.load();
}

void StopOnFailureOutputStream::flush()
{
    // Nothing is buffered here; the operating system writes the rest in its own time.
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

    if (file.setPosition (newPosition))
        return true;

    latchFailure();
    positionAfterFailure = newPosition;
    return true;
}

juce::int64 StopOnFailureOutputStream::getPosition()
{
    return failed.load() ? positionAfterFailure : file.getPosition();
}

bool StopOnFailureOutputStream::write (const void* data, size_t numBytes)
{
    if (! checkFile())
        return false;

    // Unbuffered, so false means this very write came up short.
    if (! file.write (data, numBytes))
        latchFailure();

    return checkFile();
}

bool StopOnFailureOutputStream::writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat)
{
    if (! checkFile())
        return false;

    // In pieces, rather than the byte at a time the unbuffered file stream would write it.
    char run[256];
    std::memset (run, byte, sizeof (run));

    for (size_t done = 0; done < numTimesToRepeat && checkFile();)
    {
        const auto n = std::min (sizeof (run), numTimesToRepeat - done);

        if (! file.write (run, n))
            latchFailure();

        done += n;
    }

    return checkFile();
}

} // namespace daw
