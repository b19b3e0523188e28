#include "daw/recording/RecordingFileWriter.h"

#include "daw/StopOnFailureOutputStream.h"
#include "daw/recording/WavLengths.h"

#include <thread>

namespace daw
{

RecordingFileWriter::RecordingFileWriter (juce::TimeSliceThread& writerThread)
    : thread (writerThread)
{
}

RecordingFileWriter::~RecordingFileWriter()
{
    finish();
}

juce::Result RecordingFileWriter::open (const juce::File& f, double sampleRate, int numChannels,
                                        int bitsPerSample, const juce::StringPairArray& metadata,
                                        double fifoSeconds)
{
    finish();

    if (sampleRate <= 0 || numChannels <= 0)
        return juce::Result::fail ("No audio device to record from");

    f.getParentDirectory().createDirectory();
    f.deleteFile();
    streamFailed = false;
    auto stream = std::make_unique<StopOnFailureOutputStream> (f, streamFailed);

    if (! stream->openedOk())
        return juce::Result::fail ("Could not create " + f.getFullPathName());

    juce::WavAudioFormat wav;
    const auto depths = wav.getPossibleBitDepths();
    const int depth = depths.contains (bitsPerSample) ? bitsPerSample : depths.getLast();
    auto* newWriter = wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, depth,
                                           metadata, 0);

    if (newWriter == nullptr)
        return juce::Result::fail ("Could not write a WAV file at this sample rate");

    stream.release();   // the writer owns the stream now

    const juce::ScopedLock sl (drainLock);
    writer.reset (newWriter);
    file = f;
    const int capacity = juce::jmax (4096, (int) (sampleRate * fifoSeconds));
    fifoBuffer.setSize (numChannels, capacity);

    // Touch every page of the FIFO here: memory fresh from the allocator is only mapped on first
    // write, and those page faults would otherwise fall on the audio thread.
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::clear (fifoBuffer.getWritePointer (ch), capacity);

    fifo = std::make_unique<juce::AbstractFifo> (capacity);
    samplesDropped = 0;
    samplesWritten = 0;
    samplesAtLastHeader = 0;
    headerInterval = (juce::int64) sampleRate / 2;
    failed = false;
    accepting = true;

    thread.addTimeSliceClient (this);

    if (! thread.isThreadRunning())
        thread.startThread();

    return juce::Result::ok();
}

bool RecordingFileWriter::write (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    ++audioThreadsInside;

    if (! accepting.load())
    {
        --audioThreadsInside;
        return false;
    }

    int start1, size1, start2, size2;
    fifo->prepareToWrite (numSamples, start1, size1, start2, size2);

    if (size1 + size2 < numSamples)
    {
        samplesDropped += numSamples;
        --audioThreadsInside;
        return false;
    }

    for (int ch = 0; ch < fifoBuffer.getNumChannels(); ++ch)
    {
        // A mono file takes the first channel; missing channels are written as silence.
        const float* src = ch < numChannels ? channels[ch] : nullptr;

        if (src != nullptr)
        {
            fifoBuffer.copyFrom (ch, start1, src, size1);

            if (size2 > 0)
                fifoBuffer.copyFrom (ch, start2, src + size1, size2);
        }
        else
        {
            fifoBuffer.clear (ch, start1, size1);

            if (size2 > 0)
                fifoBuffer.clear (ch, start2, size2);
        }
    }

    fifo->finishedWrite (size1 + size2);
    --audioThreadsInside;
    return true;
}

void RecordingFileWriter::drain()
{
    const juce::ScopedLock sl (drainLock);

    if (writer == nullptr || fifo == nullptr)
        return;

    int start1, size1, start2, size2;
    fifo->prepareToRead (fifo->getNumReady(), start1, size1, start2, size2);

    const auto writePart = [this] (int start, int size)
    {
        if (size <= 0 || failed)
            return;

        if (writer->writeFromAudioSampleBuffer (fifoBuffer, start, size) && ! streamFailed.load())
        {
            samplesWritten += size;

            if (blockObserver)
                blockObserver (fifoBuffer, start, size);

            return;
        }

        noteWriteFailure();
    };

    writePart (start1, size1);
    writePart (start2, size2);
    fifo->finishedRead (size1 + size2);

    // The header is brought up to date now and then, so that a file whose process dies before
    // finish() still reads as everything written up to that point.
    if (! failed && samplesWritten - samplesAtLastHeader >= headerInterval)
    {
        writer->flush();
        samplesAtLastHeader = samplesWritten;

        if (streamFailed.load())
            noteWriteFailure();
    }
}

void RecordingFileWriter::noteWriteFailure()
{
    if (failed.load())
        return;

    // The disk is full or the file went away. Nothing more reaches the file, so it keeps the last
    // header that did, and finish() mends its lengths to what the file really holds.
    // The line is logged before the failure is published: whoever reacts to the stop may
    // already be tearing the logger down.
    juce::Logger::writeToLog ("Recording stopped: could not write to " + file.getFullPathName()
                              + " after " + juce::String (samplesWritten) + " samples");
    failed = true;
    accepting = false;
}

int RecordingFileWriter::useTimeSlice()
{
    drain();
    return 20;
}

juce::int64 RecordingFileWriter::finish()
{
    if (! accepting.exchange (false) && writer == nullptr)
        return samplesWritten;

    // A block that saw the flag still set may be copying; it is over in well under a block.
    while (audioThreadsInside.load() > 0)
        std::this_thread::yield();

    thread.removeTimeSliceClient (this);
    drain();

    const juce::ScopedLock sl (drainLock);

    if (writer != nullptr)
    {
        writer.reset();   // writes the header and closes the file

        if (streamFailed.load())
            noteWriteFailure();

        // After a failed write the header on disk can be older than the audio after it, or count
        // bytes that never reached the disk. The audio runs to the end of the file.
        // A file this cannot mend (an RF64 file past 4 GB) keeps its last header and the count
        // handed to it: a take is never thrown away for want of a mend.
        if (failed)
        {
            const auto mended = makeWavLengthsMatchFile (file, true);

            if (mended >= 0)
                samplesWritten = mended;
        }
    }

    return samplesWritten;
}

} // namespace daw
