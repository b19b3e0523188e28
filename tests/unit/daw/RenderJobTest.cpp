/*
 * Tests render jobs that write a prepared graph's output to a hidden temporary file beside the
 * target. While each job exists, a note file in a separate folder names that temporary file. Every
 * ending in the table, whether completion, a stop, destruction, a disk limit or an unwritable
 * target, must leave either the whole target or nothing, and no note. Other tests check the size
 * cap on the temporary file, early refusal of ranges too large for the disk, logging of failures
 * only when the job is destroyed, and the stream that rejects writes past a size limit.
 */
#include "SynthEditFixture.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "daw/render/RenderJob.h"
#include "daw/render/UnfinishedRenders.h"
#include "daw/StopOnFailureOutputStream.h"

#include <functional>
#include <thread>

namespace daw::test
{

namespace
{
    constexpr double rate = 44100.0;

    /** A note on the synth's track, rendered by jobs into a folder of their own, with notes of
        the unfinished renders in another. */
    struct RenderJobTest : public SynthEdit
    {
        RenderJobTest()
        {
            folder.createDirectory();
            // The note plays from 0.5 to 1.5 s, inside the default 2 s range.
            addNoteClip (track (1), 0.5, 1.5, 69, 1);
        }

        ~RenderJobTest() override
        {
            folder.deleteRecursively();
            notes.deleteRecursively();
        }

        // Each job gets its own graph, prepared at 44.1 kHz with 512-sample blocks, along with the
        // notes folder.
        std::unique_ptr<RenderJob> makeJob (const juce::File& target, TimeRange range = TimeRange::between (0.0, 2.0))
        {
            RenderGraphOptions options;
            options.sampleRate = rate;
            options.blockSize = 512;
            auto graph = buildRenderGraph (*edit, options);
            graph->prepare();
            return std::make_unique<RenderJob> ("Bounce", std::move (graph), target, range, notes);
        }

        /** Every file in the render folder, hidden ones included. */
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
                names.add (f.getFileName());

            // Sorting makes the comparison with expected arrays independent of directory order.
            names.sort (false);
            return names;
        }

        int numNotes() const      { return notes.findChildFiles (juce::File::findFiles, false, "*").size(); }

        static void runToEnd (RenderJob& job)
        {
            // runJob keeps returning jobNeedsRunningAgain until the render has ended, whether it
            // succeeded or failed.
            while (job.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain) {}
        }

        juce::File folder { juce::File::createTempFile ("renderJob") };
        juce::File notes { juce::File::createTempFile ("renderNotes") };
        juce::File target { folder.getChildFile ("song.wav") };
    };

    /** One way a render can end, and whether it leaves the target behind. */
    struct Ending
    {
        const char* name;
        std::function<void (RenderJobTest&, std::unique_ptr<RenderJob>&)> run;
        bool targetWritten;
    };

    const Ending endings[] = {
        { "completed", [] (RenderJobTest&, auto& job) { RenderJobTest::runToEnd (*job); }, true },
        { "never run", [] (RenderJobTest&, auto&) {}, false },
        { "stopped after a few blocks", [] (RenderJobTest&, auto& job)
            {
                // One call renders something first, and then runToEnd lets the job act on the exit
                // request.
                job->runJob();
                job->signalJobShouldExit();
                RenderJobTest::runToEnd (*job);
            }, false },
        { "destroyed in the middle", [] (RenderJobTest&, auto& job) { job->runJob(); job.reset(); }, false },
        { "disk full", [] (RenderJobTest&, auto& job)
            {
                // The limit lasts only for this lambda. 20000 bytes is far below 2 s of 24-bit
                // stereo, which is 2 × 44100 × 2 × 3 = 529200 bytes.
                FileSizeLimit limit (20000);
                RenderJobTest::runToEnd (*job);
            }, false },
        { "target is a folder", [] (RenderJobTest& t, auto& job)
            {
                // A directory at the target path leaves no room for the finished file.
                t.target.createDirectory();
                RenderJobTest::runToEnd (*job);
                t.target.deleteRecursively();
            }, false },
    };
}

TEST_F (RenderJobTest, EveryEndingLeavesEitherTheWholeTargetOrNothingAndNoNote)
{
    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.name);
        auto job = makeJob (target);
        // The note exists as soon as the job is created, before any run.
        EXPECT_EQ (numNotes(), 1);

        ending.run (*this, job);
        // Destroying the job must remove both its note and any temporary file.
        job.reset();

        EXPECT_EQ (filesInFolder(), ending.targetWritten ? juce::StringArray ("song.wav") : juce::StringArray());
        EXPECT_EQ (numNotes(), 0);
        target.deleteFile();
    }
}

TEST_F (RenderJobTest, TheNoteNamesTheHiddenTemporaryFileBesideTheTargetWhileTheJobLives)
{
    auto job = makeJob (target);
    job->runJob();

    const auto temporary = job->getTemporaryFile();
    EXPECT_TRUE (temporary.existsAsFile());
    EXPECT_EQ (temporary.getParentDirectory(), folder);
    // The name is a dot, the target's name and another dot, followed by a suffix.
    EXPECT_TRUE (temporary.getFileName().startsWith (".song.wav."));
    EXPECT_TRUE (isRenderTemporaryFileName (temporary));

    const auto noteFiles = notes.findChildFiles (juce::File::findFiles, false, "*.render");
    ASSERT_EQ (noteFiles.size(), 1);
    EXPECT_EQ (noteFiles[0].loadFileAsString(), temporary.getFullPathName());

    // The running render's note is left alone by a clean-up meanwhile.
    EXPECT_TRUE (removeUnfinishedRenders (notes).isEmpty());
    EXPECT_TRUE (temporary.existsAsFile());
    EXPECT_EQ (numNotes(), 1);
}

TEST_F (RenderJobTest, TheTemporaryFileNeverGrowsPastWhatTheRangeNeeds)
{
    const auto range = TimeRange::between (0.0, 3.0);
    auto job = makeJob (target, range);
    // 3 s × 44100 = 132300 frames, × 2 channels × 3 bytes = 793800 bytes.
    const auto samplesBytes = (juce::int64) (3.0 * rate) * 2 * 3;
    EXPECT_EQ (job->getMaximumFileSize(), samplesBytes + RenderJob::headerAllowance);

    while (job->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        EXPECT_LE (job->getTemporaryFile().getSize(), job->getMaximumFileSize());

    EXPECT_TRUE (job->getFailure().isEmpty());
    // The finished target holds all the sample bytes plus a header.
    EXPECT_GT (target.getSize(), samplesBytes);
    EXPECT_LE (target.getSize(), job->getMaximumFileSize());
}

TEST_F (RenderJobTest, ARangeTooLargeForTheDiskIsRefusedBeforeAnythingIsWritten)
{
    // Far more than any disk here holds (2.6e11 s of 24-bit stereo at 44.1 kHz).
    auto job = makeJob (target, TimeRange::between (0.0, 2.0e11));
    // The very first run refuses the range and finishes.
    EXPECT_EQ (job->runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_TRUE (job->getFailure().startsWith ("not enough room on the disk")) << job->getFailure();
    EXPECT_EQ (filesInFolder(), juce::StringArray());
}

TEST_F (RenderJobTest, WhyARenderFailedIsLoggedWhenTheJobGoesNotWhileItRuns)
{
    // The parent folder does not exist, so the render must fail.
    auto job = makeJob (folder.getChildFile ("missing/song.wav"));

    {
        // Nothing reaches the logger from the thread that runs the job.
        LogCapture during;
        std::thread worker ([&] { runToEnd (*job); });
        worker.join();
        EXPECT_TRUE (during.getLines().isEmpty());
    }

    LogCapture after;
    job.reset();
    // Exactly one line starting with "Render of " is logged when the job is destroyed.
    EXPECT_EQ (after.startingWith ("Render of ").size(), 1);
}

TEST (StopOnFailureOutputStream, AWritePastTheLimitFailsAndKeepsWhatCameBefore)
{
    const auto file = juce::File::createTempFile ("limited");
    std::atomic<bool> failed { false };

    {
        StopOnFailureOutputStream out (file, failed);
        // With a 10-byte limit, 8 bytes fit, but 8 + 3 = 11 is rejected whole. After that the
        // stream stays failed, so even a 1-byte write, which would fit at 9, is refused.
        out.setSizeLimit (10);
        EXPECT_TRUE (out.write ("12345678", 8));
        EXPECT_FALSE (out.write ("abc", 3));
        EXPECT_TRUE (failed.load());
        EXPECT_FALSE (out.write ("x", 1));
    }

    EXPECT_EQ (file.loadFileAsString(), "12345678");
    file.deleteFile();
}

} // namespace daw::test
