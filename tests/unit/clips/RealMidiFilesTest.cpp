/*
 * Runs each MIDI file found by realMidiFiles through the engine as Base64 request text. In the
 * song, each file must become a single clip on track 0. When that clip has notes within the first
 * minute of protocol time, half a second played from its first note must be audible. In the
 * listener, each file must become one clip per track after the first, or be refused with no clips
 * left behind. File types are counted along the way, so the set of files can be checked to include
 * both type 0 and type 1.
 */
#include "ClipsFixture.h"

#include "support/LogCapture.h"
#include "support/RealMidiFiles.h"

using namespace clipstests;
using tembrel::test::realMidiFiles;

namespace
{
    int fileType (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile file;
        int type = -1;
        // The third argument receives the file's format type. It stays -1 if readFrom does not set
        // it.
        file.readFrom (in, true, &type);
        return type;
    }

    struct RealMidiFilesTest : public ClipsFixture {};
}

TEST_F (RealMidiFilesTest, EveryFileInsertsIntoTheSongAndSounds)
{
    LogCapture quiet;
    const auto files = realMidiFiles();
    ASSERT_GE (files.size(), 40) << "script/setup installs the packages that ship these files";

    int types[3] = {};

    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // jlimit folds -1 into 0, so a file whose type was not read is counted with type 0.
        ++types[juce::jlimit (0, 2, fileType (bytes))];

        const auto base64 = base64Of (bytes.getData(), bytes.getSize());
        // Clearing every track first means the clip checked below can only come from this file.
        ASSERT_EQ (send (R"({"cmd":"clearSongClips","track":"all"})"), R"({"result": "ok"})");
        ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"midi":")" + base64 + "\"}"), R"({"result": "ok"})");

        auto* track = facade->getTrackById (0);
        ASSERT_EQ (track->getNumClips(), 1);
        auto* clip = dynamic_cast<daw::MidiClip*> (track->getClips()[0]);
        ASSERT_NE (clip, nullptr);

        // A clip with no notes has nothing to hear, so the play check is skipped.
        if (clip->getSequence().getNumNotes() == 0)
            continue;

        // Play from the first note: move the clip so that it starts at protocol time 0.
        double firstBeat = 1.0e9;

        for (auto* note : clip->getSequence().getNotes())
            firstBeat = std::min (firstBeat, note->getStartBeat().inBeats());

        // Adding the clip's start in beats to the note's beat gives the note's beat in the song.
        // Converting that back to time and subtracting leadInSeconds gives protocol time, which
        // songPlay expects.
        const auto startBeat = song().tempoSequence.toBeats (clip->getPosition().getStart()).inBeats() + firstBeat;
        const auto firstNote = song().tempoSequence.toTime (daw::BeatPosition::fromBeats (startBeat)).inSeconds() - leadInSeconds;

        // Notes more than a minute in are skipped, which keeps each file's check short.
        if (firstNote > 60.0)
            continue;

        facade->songPlay ({ firstNote, TimeUnit::seconds }, { firstNote + 1.0, TimeUnit::seconds }, false);
        pump (120);
        output.clear();
        // Half a second of output is rendered into the freshly cleared buffer.
        run ((int) rate / 2);
        facade->stopPlayback (false);
        pump();
        EXPECT_GT (tembrel::test::rmsLevel (output.data(), (int) output.size()), 0.001);
    }

    // At least two files are counted as type 0 (including any whose type could not be read), and
    // at least 40 as type 1.
    EXPECT_GE (types[0], 2);
    EXPECT_GE (types[1], 40);
}

TEST_F (RealMidiFilesTest, EveryFileGoesIntoTheListenerWholeOrNotAtAll)
{
    LogCapture quiet;

    for (auto& file : realMidiFiles())
    {
        SCOPED_TRACE (file.getFullPathName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));

        ASSERT_EQ (send (R"({"cmd":"clearListenerClips"})"), R"({"result": "ok"})");
        const auto reply = send (R"({"cmd":"insertListenerClip","midi":")" + base64Of (bytes.getData(), bytes.getSize()) + "\"}");
        auto* track = facade->getListenerTrack (TrackKind::midi);

        // Each track after the first becomes one clip; a file with a track that carries no
        // channel message cannot say which channel that clip plays on, and is refused whole.
        if (reply == R"({"result": "ok"})")
            EXPECT_EQ (track->getNumClips(), midi.getNumTracks() - 1);
        else
            EXPECT_EQ (track->getNumClips(), 0) << reply;
    }
}
