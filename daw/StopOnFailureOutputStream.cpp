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

StopOnFailureOutputStream::~StopOnFailureOutputStream()
{
    writeBuffer();
}

void StopOnFailureOutputStream::writeBuffer()
{
    if (bytesInBuffer > 0 && checkFile() && ! file.write (buffer, bytesInBuffer))
        latchFailure();

    bytesInBuffer = 0;
}

void StopOnFailureOutputStream::flush()
{
    // Handed to the operating system, which writes it to the disk in its own time.
    writeBuffer();
}

bool StopOnFailureOutputStream::setPosition (juce::int64 newPosition)
{
    writeBuffer();

    // After a failure the position is only pretended, so a writer going back to rewrite its
    // header carries on without touching the file.
    if (checkFile() && ! file.setPosition (newPosition))
        latchFailure();

    if (failed.load())
        positionAfterFailure = newPosition;

    return true;
}

juce::int64 StopOnFailureOutputStream::getPosition()
{
    return failed.load() ? positionAfterFailure : file.getPosition() + (juce::int64) bytesInBuffer;
}

bool StopOnFailureOutputStream::write (const void* data, size_t numBytes)
{
    if (! checkFile())
        return false;

    if (sizeLimit >= 0 && getPosition() + (juce::int64) numBytes > sizeLimit)
    {
        writeBuffer();
        latchFailure();
        return false;
    }

    if (bytesInBuffer + numBytes > bufferSize)
        writeBuffer();

    if (numBytes >= bufferSize)
    {
        // Unbuffered underneath, so false means this very write came up short.
        if (checkFile() && ! file.write (data, numBytes))
            latchFailure();
    }
    else if (checkFile())
    {
        std::memcpy (buffer + bytesInBuffer, data, numBytes);
        bytesInBuffer += numBytes;
    }

    return checkFile();
}

bool StopOnFailureOutputStream::writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat)
{
    char run[256];
    std::memset (run, byte, sizeof (run));

    for (size_t done = 0; done < numTimesToRepeat;)
    {
        const auto n = std::min (sizeof (run), numTimesToRepeat - done);

        if (! write (run, n))
            return false;

        done += n;
    }

    return checkFile();
}

} // namespace daw
