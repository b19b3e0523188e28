/*
 * Tests the recording components. RecordingFileWriter takes audio from a real-time thread without
 * allocating or locking and writes it to a WAV file on a TimeSliceThread. It drops blocks it
 * cannot buffer and ends the take on a failed write. StopOnFailureOutputStream and
 * makeWavLengthsMatchFile keep the WAV header consistent with the bytes on disk. The remaining
 * tests cover loop takes, punch overlap, saturating sample conversion, edit limits, file and clip
 * naming, and fitting recorded MIDI into a range. Audio is written as the ramp ((i % 1000) - 500)
 * / 1024, so every sample read back can be checked against its index.
 */
#include "AudioThreadChecks.h"
#include "support/FileSizeLimit.h"

#include "daw/StopOnFailureOutputStream.h"
#include "daw/TimeTypes.h"
#include "daw/recording/LoopTakes.h"
#include "daw/recording/PunchWindow.h"
#include "daw/recording/RecordedMidi.h"
#include "daw/recording/RecordingFileWriter.h"
#include "daw/recording/RecordingNames.h"
#include "daw/recording/WavLengths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <limits>
#include <thread>

namespace
{
    // Passing true makes the reader own the input stream and delete it if opening fails. A null
    // result means the file did not parse as a WAV.
    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
    }

    /** A 44.1 kHz, 16-bit stereo WAV file of silence: 4 bytes a frame after the header. */
    void writeSilentStereoWav (const juce::File& f, int frames)
    {
        juce::WavAudioFormat wav;
        // The writer owns the output stream. The 16-bit stereo format makes each frame 4 bytes,
        // which the byte arithmetic in the length tests relies on.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(),
                                                                         44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.clear();
        w->writeFromAudioSampleBuffer (buffer, 0, frames);
    }
}

TEST (RecordingFileWriter, WritesEverySampleInOrderWithoutTheAudioThreadWaiting)
{
    juce::TemporaryFile temp (".wav");
    juce::TimeSliceThread writerThread ("writer");
    daw::RecordingFileWriter writer (writerThread);
    ASSERT_TRUE (writer.open (temp.getFile(), 48000.0, 1, 24).wasOk());

    const int blockSize = 480, numBlocks = 300;
    audiothreadchecks::reset();

    std::thread audio ([&]
    {
        std::vector<float> block ((size_t) blockSize);
        audiothreadchecks::ScopedAudioThread flag;
        int n = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (auto& v : block)
                v = (float) ((n++ % 1000) - 500) / 1024.0f;

            const float* channels[] = { block.data() };
            EXPECT_TRUE (writer.write (channels, 1, blockSize));
        }
    });
    audio.join();

    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
    // finish returns the number of frames written: 480 × 300 = 144000.
    EXPECT_EQ (writer.finish(), (juce::int64) blockSize * numBlocks);
    EXPECT_EQ (writer.getNumSamplesDropped(), 0);

    const float* none[] = { nullptr };
    // Once finished, the writer refuses further writes, even with a null channel pointer.
    EXPECT_FALSE (writer.write (none, 1, 10));   // nothing is taken once finished

    auto reader = readWav (temp.getFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) blockSize * numBlocks);

    juce::AudioBuffer<float> back (1, (int) reader->lengthInSamples);
    reader->read (&back, 0, back.getNumSamples(), 0, true, false);

    for (int i = 0; i < back.getNumSamples(); ++i)
        ASSERT_NEAR (back.getSample (0, i), (float) ((i % 1000) - 500) / 1024.0f, 1.0e-6f) << i;
}

TEST (RecordingFileWriter, AFullDiskEndsTheTakeWithAHeaderThatMatchesTheData)
{
    // A file size limit fails writes past it just as a full disk does (EFBIG instead of ENOSPC).
    juce::TemporaryFile temp (".wav");
    // Three seconds of mono 24-bit audio at 48 kHz is 432000 bytes, so a 100000-byte limit is
    // reached early.
    const rlim_t limit = 100000;
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write fail with EFBIG instead.
    auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = limit;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    juce::TimeSliceThread writerThread ("writer");
    daw::RecordingFileWriter writer (writerThread);
    ASSERT_TRUE (writer.open (temp.getFile(), 48000.0, 1, 24).wasOk());

    std::vector<float> block (480);
    int n = 0;

    // Three seconds of audio at 3 bytes a sample: far more than fits.
    for (int b = 0; b < 300 && ! writer.hasFailed(); ++b)
    {
        for (auto& v : block)
            v = (float) ((n++ % 1000) - 500) / 1024.0f;

        const float* channels[] = { block.data() };
        writer.write (channels, 1, (int) block.size());
        // The short sleep gives the writer thread time to reach the limit, so the loop can stop
        // once hasFailed turns true.
        juce::Thread::sleep (1);
    }

    // This waits up to about two seconds for the background write to hit the limit before
    // finishing.
    for (int i = 0; i < 200 && ! writer.hasFailed(); ++i)
        juce::Thread::sleep (10);

    const auto frames = writer.finish();
    // The limit and signal handler are restored only after finish, so the final header write
    // happens under the same limit.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_TRUE (writer.hasFailed());
    EXPECT_GT (frames, 0);
    EXPECT_LE (temp.getFile().getSize(), (juce::int64) limit);

    auto reader = readWav (temp.getFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames);
    const auto dataEnd = temp.getFile().getSize();
    // At 3 bytes a sample, the data length the header claims must fit inside the file, header
    // included.
    EXPECT_LE (reader->lengthInSamples * 3, dataEnd);   // the header claims no byte the file lacks

    juce::AudioBuffer<float> back (1, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&back, 0, back.getNumSamples(), 0, true, false));

    for (int i = 0; i < back.getNumSamples(); ++i)
        ASSERT_NEAR (back.getSample (0, i), (float) ((i % 1000) - 500) / 1024.0f, 1.0e-6f) << i;
}

TEST (StopOnFailureOutputStream, AWriteFailingAfterAHeaderRewriteLeavesTheLastHeaderAndEveryFrameOnDisk)
{
    // The order a take meets a full disk in: audio that only partly fits, a header rewrite, audio
    // that does not fit at all, and the WAV writer rewriting its header on the way out. None of
    // that may reach the file's start.
    juce::TemporaryFile temp (".wav");
    std::atomic<bool> failed { false };
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new daw::StopOnFailureOutputStream (temp.getFile(), failed), 48000.0, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);

    int n = 0;
    const auto writeRamp = [&]
    {
        juce::AudioBuffer<float> block (1, 4800);

        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (0, i, (float) ((n++ % 1000) - 500) / 1024.0f);

        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    };

    writeRamp();
    writer->flush();
    {
        // Only 1000 more bytes fit. At 3 bytes a sample that is 333 whole samples, with one spare
        // byte.
        FileSizeLimit limit (temp.getFile().getSize() + 1000);
        ASSERT_TRUE (limit.wasApplied());
        writeRamp();        // only 1000 bytes of this block fit
        writer->flush();
        writeRamp();        // nothing more fits
        writer.reset();
    }

    EXPECT_TRUE (failed.load());
    // With true, the length is taken from the bytes actually on disk, even where the header claims
    // less. The WavLengths test below shows the same.
    const auto frames = daw::makeWavLengthsMatchFile (temp.getFile(), true);
    auto reader = readWav (temp.getFile());
    ASSERT_NE (reader, nullptr);
    // The first full block of 4800 samples plus 1000 / 3 = 333 samples of the partly written one
    // gives 5133.
    EXPECT_EQ (frames, 4800 + 1000 / 3);
    EXPECT_EQ ((juce::int64) reader->lengthInSamples, frames);

    juce::AudioBuffer<float> back (1, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&back, 0, back.getNumSamples(), 0, true, false));

    for (int i = 0; i < back.getNumSamples(); ++i)
        ASSERT_NEAR (back.getSample (0, i), (float) ((i % 1000) - 500) / 1024.0f, 1.0e-6f) << i;
}

TEST (WavLengths, ARecordingsAudioRunsToTheEndOfTheFileWhateverAnOlderHeaderClaims)
{
    juce::TemporaryFile temp (".wav");
    writeSilentStereoWav (temp.getFile(), 1000);

    // 500 frames and a half more, after a header that still says 1000.
    const auto size = temp.getFile().getSize();
    {
        juce::FileOutputStream out (temp.getFile());
        // FileOutputStream on an existing file appends. This adds 2002 bytes: 500 frames of 4
        // bytes plus 2 bytes of an unfinished frame.
        out.writeRepeatedByte (0, 500 * 4 + 2);
    }

    // 1000 + 500 whole frames. The 2 trailing bytes are removed, so the file grows by exactly 2000
    // bytes.
    EXPECT_EQ (daw::makeWavLengthsMatchFile (temp.getFile(), true), 1500);
    EXPECT_EQ (temp.getFile().getSize(), size + 500 * 4);
    EXPECT_EQ (readWav (temp.getFile())->lengthInSamples, 1500);
}

TEST (LoopTakes, ATakeThatCannotBeClosedKeepsTheRecordingInOneFile)
{
    // Each pass is small enough that a buffered stream would only write it, and fail, on closing.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto recorded = folder.getFile().getChildFile ("rec.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (recorded.createOutputStream().release(),
                                                                         48000.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> buffer (1, 16000);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, (float) ((i % 1000) - 500) / 1024.0f);

        w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    const auto takes = [&]
    {
        // The recording holds 16000 × 3 = 48000 bytes of data. A take of 8000 samples is 24000
        // bytes, which cannot fit under 10000. The limit is scoped to the lambda, so it is lifted
        // before the checks run.
        FileSizeLimit limit (10000);
        return daw::splitIntoLoopTakes (recorded, 8000);
    }();

    // The failed split yields no takes, leaves no first take file behind and keeps all 16000
    // samples in the original.
    EXPECT_TRUE (takes.isEmpty());
    EXPECT_FALSE (daw::getLoopTakeFile (recorded, 1).exists());
    auto reader = readWav (recorded);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 16000);
    folder.getFile().deleteRecursively();
}

TEST (WavLengths, AHeaderClaimingMoreThanTheFileHoldsIsCutToTheWholeFrames)
{
    juce::TemporaryFile temp (".wav");
    writeSilentStereoWav (temp.getFile(), 1000);

    // Cut off the last frame and a half, as a write that never reached the disk would leave it.
    const auto size = temp.getFile().getSize();
    {
        juce::FileOutputStream out (temp.getFile());
        // Removing 6 bytes cuts the last 4-byte frame and half of the one before it, leaving 998.5
        // frames of data.
        out.setPosition (size - 6);
        out.truncate();
    }

    EXPECT_EQ (daw::makeWavLengthsMatchFile (temp.getFile()), 998);
    // The 2-byte partial frame is cut as well: 6 + 2 = 8 bytes fewer than the original size.
    EXPECT_EQ (temp.getFile().getSize(), size - 8);
    EXPECT_EQ (readWav (temp.getFile())->lengthInSamples, 998);
    EXPECT_EQ (daw::makeWavLengthsMatchFile (temp.getFile()), 998);   // a sound file is left as it is

    juce::TemporaryFile notWav (".wav");
    notWav.getFile().replaceWithText ("hello");
    // A file that does not parse as a WAV gives -1.
    EXPECT_EQ (daw::makeWavLengthsMatchFile (notWav.getFile()), -1);
}

TEST (RecordingFileWriter, RefusesWhatItCannotOpenAndDropsWhatDoesNotFit)
{
    juce::TimeSliceThread writerThread ("writer");
    daw::RecordingFileWriter writer (writerThread);
    // An open with a zero sample rate must fail and return an error Result.
    EXPECT_TRUE (writer.open (juce::File::getCurrentWorkingDirectory().getChildFile ("x.wav"), 0.0, 1).failed());

    juce::TemporaryFile temp (".wav");
    ASSERT_TRUE (writer.open (temp.getFile(), 8000.0, 2, 24, {}, 0.5).wasOk());
    std::vector<float> big (100000, 0.1f);
    const float* channels[] = { big.data(), big.data() };
    EXPECT_FALSE (writer.write (channels, 2, (int) big.size()));
    // The block is larger than the writer will take with these settings. It is refused whole and
    // counted per frame, not per channel.
    EXPECT_EQ (writer.getNumSamplesDropped(), (juce::int64) big.size());
    EXPECT_TRUE (writer.write (channels, 2, 100));
    // Only the 100 frames accepted afterwards reach the file.
    EXPECT_EQ (writer.finish(), 100);
}

TEST (PunchWindow, OverlapOfABlockWithTheRecordedWindow)
{
    struct Case { juce::int64 start; int n; juce::int64 from, to; int offset, count; };

    // The window is half-open, from included and to excluded. Block 0..100 against window 50..1000
    // gives offset 50 and count 50. Window 100..200 starts at the block's end, so the overlap is
    // empty. Block 100..200 against 120..130 gives offset 20 and count 10.
    for (auto c : { Case { 0, 100, 50, 1000, 50, 50 }, Case { 0, 100, 100, 200, 0, 0 },
                    Case { 100, 100, 0, 150, 0, 50 }, Case { 100, 100, 120, 130, 20, 10 },
                    Case { 100, 100, 0, 1000, 0, 100 }, Case { 100, 100, 300, 400, 0, 0 } })
    {
        auto o = daw::getOverlap (c.start, c.n, c.from, c.to);
        EXPECT_EQ (o.offset, c.offset);
        EXPECT_EQ (o.numSamples, c.count);
    }

    // 3.5 s × 48000 = 168000 samples.
    EXPECT_EQ (daw::toSamples (3.5, 48000.0), 168000);
}

TEST (PunchWindow, SampleCountsSaturateInsteadOfOverflowing)
{
    const auto top = daw::maximumSamplePosition;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case { double seconds; juce::int64 samples; };

    // 1.9e14 s × 48000 is about 9.1e18, still below the int64 maximum, yet it saturates to top.
    // NaN maps to 0. The 48-hour case, 172800 × 48000 = 8294400000, converts exactly.
    for (auto c : { Case { 1e15, top }, Case { -1e15, -top }, Case { 1.9e14, top }, Case { 1e308, top },
                    Case { -1e308, -top }, Case { inf, top }, Case { -inf, -top }, Case { nan, 0 },
                    Case { 172800.0, 8294400000 }, Case { -172800.0, -8294400000 },
                    Case { (double) std::numeric_limits<juce::int64>::max(), top },
                    Case { (double) std::numeric_limits<juce::int64>::min(), -top } })
        EXPECT_EQ (daw::toSamples (c.seconds, 48000.0), c.samples) << c.seconds;

    // Far enough from the 64-bit limits that a block or a loop length added to it stays exact.
    EXPECT_LT (top, std::numeric_limits<juce::int64>::max() / 2);
}

TEST (EditLimits, RequestedTimesAreHeldWithinFortyEightHoursEitherSide)
{
    const auto limit = daw::maximumEditLengthSeconds;

    struct Case { double seconds, held; };

    // Values within the limit pass unchanged, 172799.5 among them. Anything beyond, including
    // infinity, is held at plus or minus the limit, and NaN becomes 0.
    for (auto c : { Case { 0.0, 0.0 }, Case { -5.0, -5.0 }, Case { 172799.5, 172799.5 }, Case { 1e15, limit },
                    Case { -1e15, -limit }, Case { 1e308, limit }, Case { -1e308, -limit },
                    Case { std::numeric_limits<double>::infinity(), limit },
                    Case { std::numeric_limits<double>::quiet_NaN(), 0.0 } })
        EXPECT_EQ (daw::holdToEditLimits (c.seconds), c.held) << c.seconds;
}

TEST (RecordingNames, TakeFilesCountUpUntilFreeAndClipNamesAvoidTakenOnes)
{
    juce::TemporaryFile tempFolder;
    auto folder = tempFolder.getFile();
    folder.createDirectory();

    // An empty project name leaves the name starting with an underscore. The take number counts up
    // while a file with that number exists.
    auto first = daw::getNextTakeFile (folder, {}, "Listener Audio");
    EXPECT_EQ (first.getFileName(), "_Listener Audio_Take_1.wav");
    first.create();
    EXPECT_EQ (daw::getNextTakeFile (folder, {}, "Listener Audio").getFileName(), "_Listener Audio_Take_2.wav");
    // The slash is removed from the clip name, so the result stays a single file name in the
    // folder.
    EXPECT_EQ (daw::getNextTakeFile (folder, "Song", "A/B").getFileName(), "Song_AB_Take_1.wav");

    EXPECT_EQ (daw::getNextRecordingClipName ("Track", {}), "Track Recording 1");
    // Taken names are compared without regard to case, so number 1 is taken. Number 2 is the
    // lowest free one even though 3 is used.
    EXPECT_EQ (daw::getNextRecordingClipName ("Track", { "track recording 1", "Track Recording 3" }), "Track Recording 2");

    // The folder is the parent of the given file even when that parent does not exist. An empty
    // file falls back to the working directory.
    EXPECT_EQ (daw::getRecordingFolder (folder.getChildFile ("song")), folder);
    EXPECT_EQ (daw::getRecordingFolder (folder.getChildFile ("gone/song")), folder.getChildFile ("gone"));
    EXPECT_EQ (daw::getRecordingFolder ({}), juce::File::getCurrentWorkingDirectory());
    folder.deleteRecursively();
}

TEST (RecordedMidi, NotesAreFittedIntoTheRecordedRange)
{
    juce::MidiMessageSequence recorded;
    recorded.addEvent (juce::MidiMessage::noteOn (3, 60, 0.5f).withTimeStamp (5.0));    // sounds into the range
    recorded.addEvent (juce::MidiMessage::noteOff (3, 60).withTimeStamp (6.5));
    recorded.addEvent (juce::MidiMessage::noteOn (3, 61, 0.5f).withTimeStamp (5.0));    // over before it
    recorded.addEvent (juce::MidiMessage::noteOff (3, 61).withTimeStamp (5.5));
    recorded.addEvent (juce::MidiMessage::noteOn (3, 62, 0.5f).withTimeStamp (7.0));    // ends past the end
    recorded.addEvent (juce::MidiMessage::noteOff (3, 62).withTimeStamp (12.0));
    recorded.addEvent (juce::MidiMessage::noteOn (3, 63, 0.5f).withTimeStamp (8.0));    // never released
    recorded.addEvent (juce::MidiMessage::controllerEvent (3, 7, 100).withTimeStamp (9.0));
    recorded.addEvent (juce::MidiMessage::noteOn (3, 64, 0.5f).withTimeStamp (11.0));   // after the end

    // The result is limited to 6 to 10 s. Note 60 is moved to start at 6. Note 61 ends before the
    // range and is removed. Note 62's off at 12 moves to 10. Note 63 gets an off at 10. Note 64 at
    // 11 is dropped. Channel 0 keeps the recorded channel, 3.
    auto take = daw::fitRecordedMidi (recorded, 6.0, 13.0, true, 6.0, 10.0, 0);
    ASSERT_TRUE (take.has_value());
    EXPECT_DOUBLE_EQ (take->start, 6.0);
    EXPECT_DOUBLE_EQ (take->end, 10.0);
    EXPECT_EQ (take->channel, 3);

    struct Expected { double time; int note; bool on; };
    std::vector<Expected> expected { { 6.0, 60, true }, { 6.5, 60, false }, { 7.0, 62, true },
                                     { 8.0, 63, true }, { 10.0, 62, false }, { 10.0, 63, false } };
    std::vector<Expected> notes;

    for (auto* e : take->events)
        if (e->message.isNoteOnOrOff())
            notes.push_back ({ e->message.getTimeStamp(), e->message.getNoteNumber(), e->message.isNoteOn() });

    ASSERT_EQ (notes.size(), expected.size());

    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (notes[i].time, expected[i].time) << i;
        EXPECT_EQ (notes[i].note, expected[i].note) << i;
        EXPECT_EQ (notes[i].on, expected[i].on) << i;
    }
}

TEST (RecordedMidi, ChannelRangeAndEmptyTakes)
{
    juce::MidiMessageSequence recorded;
    recorded.addEvent (juce::MidiMessage::noteOn (2, 60, 0.5f).withTimeStamp (1.0));
    recorded.addEvent (juce::MidiMessage::noteOff (2, 60).withTimeStamp (1.01));
    recorded.addEvent (juce::MidiMessage::noteOn (5, 62, 0.5f).withTimeStamp (1.02));

    // The range 1.0 to 1.03 is stretched to end at 1.1. Channel 9 replaces the channel of every
    // event, including the one recorded on channel 5.
    auto take = daw::fitRecordedMidi (recorded, 1.0, 1.03, false, 0.0, 0.0, 9);
    ASSERT_TRUE (take.has_value());
    EXPECT_DOUBLE_EQ (take->end, 1.1);   // at least 0.1 s

    for (auto* e : take->events)
        EXPECT_EQ (e->message.getChannel(), 9);

    // An empty sequence yields no take. So does a 4 to 8 s window that holds none of the events
    // recorded near 1 s.
    EXPECT_FALSE (daw::fitRecordedMidi ({}, 1.0, 2.0, false, 0.0, 0.0).has_value());
    EXPECT_FALSE (daw::fitRecordedMidi (recorded, 0.0, 3.0, true, 4.0, 8.0).has_value());
}
