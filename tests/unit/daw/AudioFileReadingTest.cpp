/*
 * Tests how the engine opens audio files: createAudioFileReader, AudioFile, the AudioFileCache and
 * openRegularFile must decode real files as JUCE's own readers do, and must refuse non-audio
 * content, special paths and failed checks with an exact reason. Reference decodes come from a
 * fresh AudioFormatManager. Alignment and comparison use the helpers largestDifference and
 * bestLag. The fixture clears AudioFileCheck's remembered verdicts before each test and restores
 * the default checker program afterwards, since that state outlives a single test. Some inputs are
 * files installed on the machine, so tests assert on how many were found.
 */
#include "DawTestHelpers.h"
#include "AudioFileMaker.h"
#include "AudioMeasure.h"
#include "support/TestFolder.h"
#include "daw/audiofiles/AudioFileCheck.h"
#include "daw/audiofiles/RegularFile.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/audiofiles/AudioFileReaders.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace daw::test
{

namespace
{
    // Each test gets an edit, a scratch folder and a checker state that no earlier test left
    // behind.
    struct AudioFileReadingFixture : public EditFixture
    {
        AudioFileReadingFixture()
        {
            AudioFileCheck::forgetVerdicts();
        }

        ~AudioFileReadingFixture() override
        {
            // An empty File puts the default checker back after tests that installed a script.
            AudioFileCheck::setCheckerProgramForTesting ({});
        }

        tembrel::test::TestFolder scratch { "audio_file_reading" };
        juce::File dir { scratch.get() };
    };

    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        // Sized from what the reader reports, so a reader that claims a wrong length shows up as a
        // mismatch against the other reader.
        juce::AudioBuffer<float> out ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&out, 0, out.getNumSamples(), 0, true, true);
        return out;
    }

    std::unique_ptr<juce::AudioFormatReader> readWithJuce (const juce::File& file)
    {
        // A new manager on each call, so the reference never shares state with the engine's
        // readers.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        // By the extension, or else by trying every format on the content (an Ogg named .oga).
        if (auto* reader = formats.createReaderFor (file))
            return std::unique_ptr<juce::AudioFormatReader> (reader);

        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file.createInputStream()));
    }

    /** The largest difference between the two, channel by channel, over the frames both hold,
        with b read `lag` frames later than a. */
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int lag = 0)
    {
        float largest = 0.0f;

        // Iterates a's channels, so b needs at least as many; with lag 0 the frames are compared
        // one for one.
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i + lag < b.getNumSamples() && i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i + lag)));

        return largest;
    }

    /** The lag (0 to maxLag frames) at which b best matches a. */
    int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int maxLag)
    {
        int best = 0;
        double bestScore = -1.0e30;
        // Keeps i + lag inside b: for a of 88200 frames, b of 90000 and maxLag 3000, n = min
        // (88200, 87000, 20000) = 20000.
        const int n = juce::jmin (a.getNumSamples(), b.getNumSamples() - maxLag, 20000);

        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double score = 0.0;

            for (int i = 0; i < n; ++i)
                score += a.getSample (0, i) * b.getSample (0, i + lag);

            if (score > bestScore)
                bestScore = score, best = lag;
        }

        return best;
    }

    // Fixed paths plus any matching wheel archives, so the count depends on what is installed; the
    // test that uses this expects six.
    juce::StringArray nonAudioFiles()
    {
        juce::StringArray paths { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/bin/ls", "/usr/share/doc/mma/pdf/mma.pdf",
                                  "/usr/share/puredata/doc/1.manual/fig7.6.jpg" };

        // A ZIP archive: a Python wheel (its name carries its version).
        for (auto& wheel : juce::File ("/usr/share/python-wheels").findChildFiles (juce::File::findFiles, false, "setuptools*.whl"))
            paths.add (wheel.getFullPathName());

        return paths;
    }
}

//==============================================================================
TEST_F (AudioFileReadingFixture, ValidFilesDecodeToTheSamplesJuceReadersGave)
{
    // Files of each bit depth written by JUCE's writers, plus installed sample files when present,
    // must come back from createAudioFileReader as the same float samples, within 1e-6, that
    // JUCE's own reader gives.
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto tone = makeCosines (2, 44100.0, 440.0, 1.0);

    // Quality matters only for the Ogg Vorbis writer, which gets index 5.
    struct Generated { const char* name; juce::AudioFormat* format; int bits; int quality; };
    const Generated generated[] = {
        { "pcm8.wav", &wav, 8, 0 },   { "pcm16.wav", &wav, 16, 0 },  { "pcm24.wav", &wav, 24, 0 },
        { "float32.wav", &wav, 32, 0 }, { "pcm16.aiff", &aiff, 16, 0 }, { "pcm24.aif", &aiff, 24, 0 },
        { "pcm16.flac", &flac, 16, 0 }, { "pcm24.flac", &flac, 24, 0 }, { "vorbis.ogg", &ogg, 16, 5 },
    };

    juce::Array<juce::File> files;

    for (auto& g : generated)
    {
        const auto file = dir.getChildFile (g.name);
        ASSERT_TRUE (writeAudioFile (*g.format, file, tone, 44100.0, g.bits, {}, g.quality)) << g.name;
        files.add (file);
    }

    for (auto* path : { "/usr/share/puredata/doc/sound/voice.wav", "/usr/share/puredata/doc/sound/bell.aiff",
                        "/usr/share/lmms/samples/drums/kick01.ogg", "/usr/share/lmms/samples/waveforms/saw1.flac",
                        "/usr/share/sounds/freedesktop/stereo/bell.oga", "/usr/share/sounds/alsa/Front_Center.wav" })
        if (juce::File (path).existsAsFile())
            files.add (juce::File (path));

    // Nine files are generated, so at least five of the six installed ones must exist.
    EXPECT_GE (files.size(), 14) << "script/setup installs the packages that carry these files";

    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        auto before = readWithJuce (file);
        auto now = createAudioFileReader (file);
        ASSERT_NE (before, nullptr);
        ASSERT_NE (now, nullptr);

        EXPECT_EQ (now->sampleRate, before->sampleRate);
        EXPECT_EQ (now->numChannels, before->numChannels);
        EXPECT_EQ (now->lengthInSamples, before->lengthInSamples);
        EXPECT_TRUE (now->usesFloatingPointData);

        const auto expected = readAll (*before), got = readAll (*now);
        // Proves the reference is not silent, since two silent buffers would pass the difference
        // check trivially.
        EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f);
        EXPECT_LE (largestDifference (expected, got), 1.0e-6f);

        // Any frame can be read at any time, in any order, and past the end is silence.
        juce::AudioBuffer<float> part ((int) now->numChannels, 100);
        const auto middle = now->lengthInSamples / 2;
        now->read (&part, 0, 100, middle, true, true);
        EXPECT_FLOAT_EQ (part.getSample (0, 7), expected.getSample (0, (int) middle + 7));
        // Starts 50 frames before the end: part's frame 49 is the file's last frame, and frames 50
        // to 99 lie past the end and must be zero.
        now->read (&part, 0, 100, now->lengthInSamples - 50, true, true);
        EXPECT_FLOAT_EQ (part.getSample (0, 49), expected.getSample (0, (int) now->lengthInSamples - 1));
        EXPECT_EQ (part.getMagnitude (0, 50, 50), 0.0f);
    }
}

// Encodes two seconds through lame, then checks that the engine's MP3 reader has the source's
// exact length, matches JUCE's decoder once JUCE's extra delay is allowed for, stays near the
// source without any shift, and gives the same frames when reads jump around.
TEST_F (AudioFileReadingFixture, Mp3DecodesAsJuceDidLessTheEncoderDelayAndSeeksExactly)
{
    // Two tones that share no period, so that the lag between the decoders is found unambiguously.
    juce::AudioBuffer<float> sound (2, 88200);

    // Channel 1 runs at twice channel 0's frequency, and both share a slow sweep whose frequency
    // rises with i.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (ch, i, (float) (0.3 * std::sin (i * 0.0627 * (ch + 1)) + 0.2 * std::sin (i * 0.01713 + i * i * 1.0e-7)));

    const auto file = dir.getChildFile ("tones.mp3");
    ASSERT_TRUE (writeMp3File (file, sound, 44100.0)) << "script/setup installs lame";

    auto before = readWithJuce (file);
    auto now = createAudioFileReader (file);
    ASSERT_NE (before, nullptr);
    ASSERT_NE (now, nullptr);

    // libmpg123 takes the encoder's delay and padding off (the file's gapless information): the
    // length is the source's, and JUCE's decoder gave the same sound later.
    EXPECT_EQ (now->lengthInSamples, sound.getNumSamples());
    const auto expected = readAll (*before), got = readAll (*now);
    // got is the reference and JUCE's output the lagged one, so a positive lag means JUCE's decode
    // starts later.
    const int lag = bestLag (got, expected, 3000);

    auto differenceRms = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int lagOfB)
    {
        double sum = 0.0;
        int n = 0;

        // Frames 10000 to 80000 of channel 0 only, away from both ends where encoding is least
        // faithful; the bound on b keeps i + lagOfB inside it.
        for (int i = 10000; i < 80000 && i + lagOfB < b.getNumSamples(); ++i, ++n)
            sum += juce::square (a.getSample (0, i) - b.getSample (0, i + lagOfB));

        return std::sqrt (sum / juce::jmax (1, n));
    };

    // The source's RMS over the same 70000 frames, so both limits scale with the signal.
    const auto level = (double) sound.getRMSLevel (0, 10000, 70000);
    EXPECT_GT (lag, 0);
    EXPECT_LT (differenceRms (got, expected, lag), 0.01 * level);
    // Without any shift, the engine's decode stays within 10% of the source level, which shows the
    // encoder delay is already gone.
    EXPECT_LT (differenceRms (got, sound, 0), 0.1 * level);

    // A read anywhere gives what reading through from the start gave.
    juce::AudioBuffer<float> part (2, 1000);

    // Out of order, with 87000 near the end, where only 1200 frames remain and the loop stops at
    // got's length.
    for (juce::int64 start : { (juce::int64) 50000, (juce::int64) 1234, (juce::int64) 87000 })
    {
        now->read (&part, 0, 1000, start, true, true);

        for (int i = 0; i < 1000 && start + i < got.getNumSamples(); i += 7)
            ASSERT_FLOAT_EQ (part.getSample (1, i), got.getSample (1, (int) start + i)) << start;
    }
}

// Each non-audio file is tried under its own name and under five audio extensions; every one must
// be refused with the same reason and give no reader.
TEST_F (AudioFileReadingFixture, FilesThatAreNotAudioAreRefusedWhateverTheirName)
{
    const auto files = nonAudioFiles();
    ASSERT_EQ (files.size(), 6) << "script/setup installs the packages that carry these files";

    for (auto& path : files)
    {
        const juce::File original (path);
        ASSERT_TRUE (original.existsAsFile()) << path;

        for (auto* extension : { "", ".wav", ".mp3", ".flac", ".ogg", ".aiff" })
        {
            auto file = original;

            // The empty extension tests the original path directly; the others make a link or copy
            // in the scratch folder, e.g. ls.wav.
            if (*extension != 0)
            {
                file = dir.getChildFile (original.getFileNameWithoutExtension() + extension);
                // A symbolic link is tried first, a copy only if linking fails.
                ASSERT_TRUE (file.createSymbolicLink (original, true) || original.copyFileTo (file));
            }

            SCOPED_TRACE ((file.getFullPathName() + " -> " + path).toStdString());
            const AudioFile audio (*engine, file);
            EXPECT_FALSE (audio.isValid());
            EXPECT_EQ (audio.getWhyInvalid(), "not in a format the engine reads");
            EXPECT_EQ (createAudioFileReader (file), nullptr);
        }
    }
}

//==============================================================================
TEST_F (AudioFileReadingFixture, PathsThatAreNoRegularFileAreRefusedAtOnceWithoutOpening)
{
    // Builds one path of each kind that is not a readable regular file; every entry point must
    // refuse each with the exact reason and return within 100 ms.
    const auto fifo = dir.getChildFile ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto socketFile = dir.getChildFile ("socket.wav");
    const int sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address was zero-initialised and at most one byte short of the buffer is copied, so the
    // path stays terminated.
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (sock, (sockaddr*) &address, sizeof (address)), 0);

    const auto folder = dir.getChildFile ("folder.wav");
    folder.createDirectory();

    juce::WavAudioFormat wav;
    const auto unreadable = dir.getChildFile ("unreadable.wav");
    ASSERT_TRUE (writeAudioFile (wav, unreadable, makeCosines (1, 44100.0, 440.0, 0.1), 44100.0, 16));
    // Mode 0 removes every permission from a file that is valid audio, so only the permission can
    // be why it is refused.
    ASSERT_EQ (chmod (unreadable.getFullPathName().toRawUTF8(), 0), 0);

    const auto loop = dir.getChildFile ("loop.wav");
    // A link that points to itself, so resolving it never ends in a file.
    ASSERT_EQ (symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);

    const struct { juce::File file; const char* why; } cases[] = {
        { fifo,                              "a FIFO" },
        { juce::File ("/dev/zero"),          "a character device" },
        { juce::File ("/dev/urandom"),       "a character device" },
        { socketFile,                        "a socket" },
        { folder,                            "a folder" },
        { unreadable,                        "not readable" },
        { loop,                              "a loop of symbolic links" },
        { dir.getChildFile ("missing.wav"),  "no such file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        const auto start = juce::Time::getMillisecondCounterHiRes();

        const AudioFile audio (*engine, c.file);
        EXPECT_FALSE (audio.isValid());
        EXPECT_EQ (audio.getWhyInvalid(), c.why);
        EXPECT_EQ (createAudioFileReader (c.file), nullptr);
        EXPECT_EQ (createMappedReader (c.file), nullptr);
        EXPECT_EQ (engine->getAudioFileCache().getPlayable (c.file), nullptr);
        // Set true first so the test sees the cache clear it for a path it will never play.
        bool pending = true;
        EXPECT_EQ (engine->getAudioFileCache().getPlayableIfReady (c.file, pending), nullptr);
        EXPECT_FALSE (pending);
        juce::String whyNot;
        EXPECT_EQ (openRegularFile (c.file, whyNot), nullptr);
        EXPECT_EQ (whyNot, c.why);

        // Opening a FIFO for reading blocks until a writer appears, and the character devices
        // never end, so finishing quickly shows that none of them was read.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);
    }

    ::close (sock);
}

//==============================================================================
TEST_F (AudioFileReadingFixture, AHeaderThatClaimsMoreThanTheFileHoldsPlaysWhatTheFileHolds)
{
    // A FLAC whose header claims far more frames than it holds must report and play only the
    // frames it holds, convert to another rate as it plays, and leave no temporary file behind.
    juce::FlacAudioFormat flac;
    const auto tone = makeCosines (2, 44100.0, 440.0, 0.5);
    const auto file = dir.getChildFile ("claims.flac");
    ASSERT_TRUE (writeAudioFile (flac, file, tone, 44100.0, 16));

    // STREAMINFO's total samples (36 bits from byte 21) set to about 68 billion: 18 days.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The magic must match so the fixed offsets land inside STREAMINFO, the first metadata block.
    ASSERT_EQ (std::memcmp (bytes.getData(), "fLaC", 4), 0);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    // Keeps byte 21's high nibble, which belongs to the bits per sample, and sets the 36 bits of
    // the count to all ones.
    b[21] |= 0x0f;
    b[22] = b[23] = b[24] = b[25] = 0xff;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const AudioFile audio (*engine, file);
    ASSERT_TRUE (audio.isValid());
    // The real 22050 frames (0.5 s at 44100 Hz), not the header's count.
    EXPECT_EQ (audio.getLengthInSamples(), tone.getNumSamples());

    // The clip plays the file itself, for the length its check counted.
    auto playable = engine->getAudioFileCache().getPlayable (file);
    ASSERT_NE (playable, nullptr);
    EXPECT_FALSE (playable->isProxy);
    EXPECT_EQ (playable->file, file);
    EXPECT_EQ (playable->sampleRate, 44100.0);
    EXPECT_EQ (playable->lengthInSamples, tone.getNumSamples());

    // Played at another rate, converted as it plays: the half second sounds, then silence, and
    // nothing is written for it.
    const auto temporary = engine->getTemporaryFileManager().getTempDirectory();
    // Counted before rendering, so a converted copy written for the 48 kHz render would show as a
    // new file.
    const auto filesBefore = countFilesWrittenByThisProcess (temporary);
    ASSERT_NE (track (0).insertWaveClip ("claims", file, { TimeRange::between (0.0, 0.5), 0.0 }, false), nullptr);

    RenderGraphOptions options;
    options.sampleRate = 48000.0;
    options.usePlugins = false;
    const auto out = renderEdit (*edit, 0.0, 1.0, options);
    // The window stays clear of the clip's edges, where resampling blurs the start and end.
    EXPECT_GT (rmsBetween (out, 0.05, 0.45, 48000.0), 0.3);
    // Starts 10 ms past the clip's end at 0.5 s, so only frames beyond the file's true length are
    // measured.
    EXPECT_EQ (rmsBetween (out, 0.51, 1.0, 48000.0), 0.0);
    EXPECT_EQ (countFilesWrittenByThisProcess (temporary), filesBefore);
}

// For a valid song and for a program named .wav, asking the cache while the file is still
// unchecked must return nothing within 50 ms and report it pending; once the check finishes, the
// ready answer must equal getPlayable's.
TEST_F (AudioFileReadingFixture, LiveGraphsNeverWaitForAFilesCheck)
{
    juce::FlacAudioFormat flac;
    const auto song = dir.getChildFile ("song.flac");
    ASSERT_TRUE (writeAudioFile (flac, song, makeCosines (2, 44100.0, 440.0, 20.0), 44100.0, 16));

    // Not audio, whatever its name says: its check refuses it.
    const auto program = dir.getChildFile ("program.wav");
    ASSERT_TRUE (juce::File ("/bin/ls").copyFileTo (program));

    auto& cache = engine->getAudioFileCache();

    for (auto& file : { song, program })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        const auto finishedBefore = cache.getNumFinished();

        // Never checked: nothing to play now, the check run on the cache's thread.
        bool pending = false;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (cache.getPlayableIfReady (file, pending), nullptr);
        EXPECT_TRUE (pending);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 50.0);

        // The check runs on the cache's own thread, so the test polls its finished count every 5
        // ms for up to 30 s.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

        while (cache.getNumFinished() == finishedBefore && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (5);

        ASSERT_NE (cache.getNumFinished(), finishedBefore);
        auto ready = cache.getPlayableIfReady (file, pending);
        EXPECT_FALSE (pending);
        EXPECT_EQ (ready, cache.getPlayable (file));

        if (file == program)
        {
            EXPECT_EQ (ready, nullptr);
            continue;
        }

        // Checked: the file itself plays, at its own rate, converted as it plays.
        ASSERT_NE (ready, nullptr);
        EXPECT_FALSE (ready->isProxy);
        EXPECT_EQ (ready->file, file);
        EXPECT_EQ (ready->sampleRate, 44100.0);
        // 20 s at 44100 Hz gives 882000 frames.
        EXPECT_EQ (ready->lengthInSamples, 20 * 44100);
    }
}

//==============================================================================
TEST_F (AudioFileReadingFixture, ACheckerThatCrashesOrGivesNoVerdictRefusesTheFile)
{
    // Each script stands in for the checker and fails in a different way; the file itself is
    // valid, so each refusal can only come from that failure.
    juce::WavAudioFormat wav;
    const auto file = dir.getChildFile ("fine.wav");
    ASSERT_TRUE (writeAudioFile (wav, file, makeCosines (1, 44100.0, 440.0, 0.1), 44100.0, 16));

    const struct { const char* script; const char* why; } cases[] = {
        { "#!/bin/sh\nkill -SEGV $$\n",             "reading it crashed the decoder" },
        { "#!/bin/sh\nexec sleep 600\n",            "reading it did not finish within 10.0 s" },
        { "#!/bin/sh\nexit 1\n",                    "reading it crashed the decoder" },
        { "#!/bin/sh\necho nonsense; exit 17\n",    "the checker gave no verdict" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        // Forgotten on each pass, or the first case's verdict would answer every later one.
        AudioFileCheck::forgetVerdicts();
        const auto checker = dir.getChildFile ("checker.sh");
        checker.replaceWithText (c.script, false, false, "\n");
        checker.setExecutePermission (true);
        AudioFileCheck::setCheckerProgramForTesting (checker);

        const AudioFile audio (*engine, file);
        EXPECT_FALSE (audio.isValid());
        EXPECT_EQ (audio.getWhyInvalid(), c.why);
        EXPECT_EQ (createAudioFileReader (file), nullptr);
    }

    // With the real checker back and the verdicts gone, the same file is accepted, which confirms
    // the scripts caused each refusal.
    AudioFileCheck::setCheckerProgramForTesting ({});
    AudioFileCheck::forgetVerdicts();
    EXPECT_TRUE (AudioFile (*engine, file).isValid());
}

// A wrapper script appends a line to runs.txt on every run, then hands its arguments to the real
// checker, so the line count is the number of checks.
TEST_F (AudioFileReadingFixture, EachFileIsCheckedOnceUntilItChanges)
{
    juce::WavAudioFormat wav;
    const auto file = dir.getChildFile ("counted.wav");
    ASSERT_TRUE (writeAudioFile (wav, file, makeCosines (1, 44100.0, 440.0, 0.1), 44100.0, 16));

    // Counts its runs, then reads as the real checker does.
    const auto runs = dir.getChildFile ("runs.txt");
    const auto checker = dir.getChildFile ("counting-checker.sh");
    checker.replaceWithText ("#!/bin/sh\necho run >> '" + runs.getFullPathName() + "'\nexec '"
                             + AudioFileCheck::getCheckerProgram().getFullPathName() + "' \"$@\"\n", false, false, "\n");
    checker.setExecutePermission (true);
    AudioFileCheck::setCheckerProgramForTesting (checker);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (AudioFile (*engine, file).isValid());
        EXPECT_NE (createAudioFileReader (file), nullptr);
    }

    // Three AudioFiles and three readers of an unchanged file cost one check; trim drops the last
    // newline so the count equals the runs.
    EXPECT_EQ (juce::StringArray::fromLines (runs.loadFileAsString().trim()).size(), 1);

    // Edited: checked again.
    ASSERT_TRUE (writeAudioFile (wav, file, makeCosines (1, 44100.0, 440.0, 0.2), 44100.0, 16));
    // Moved 5 s ahead so the rewritten file's timestamp cannot equal the one it had when checked.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    // The new 0.2 s file is 8820 frames, which shows the new content was read rather than the
    // earlier verdict reused.
    EXPECT_EQ (AudioFile (*engine, file).getLengthInSamples(), 8820);
    EXPECT_EQ (juce::StringArray::fromLines (runs.loadFileAsString().trim()).size(), 2);
}

} // namespace daw::test
