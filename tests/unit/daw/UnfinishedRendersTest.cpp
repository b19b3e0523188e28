/*
 * Tests the file handling for renders left unfinished. Temporary render files get unique hidden
 * names beside their target and can be recognised by name. A note file records which temporary
 * file a render is writing, for as long as an UnfinishedRenderNote lives. removeUnfinishedRenders
 * deletes every note in a folder that no live note object holds, and deletes the temporary file a
 * note names only when that file really is a render's temporary file.
 */
#include "daw/render/UnfinishedRenders.h"

#include <gtest/gtest.h>

namespace daw::test
{

namespace
{
    /** A folder of bounces and a folder of notes, as an engine that died in the middle of
        renders leaves them: notes that no process holds. */
    struct UnfinishedRenders : public ::testing::Test
    {
        // Each test gets two fresh, empty folders at unused temporary paths.
        UnfinishedRenders()
        {
            bounces.createDirectory();
            notes.createDirectory();
        }

        // Removes both folders with anything the test left in them.
        ~UnfinishedRenders() override
        {
            bounces.deleteRecursively();
            notes.deleteRecursively();
        }

        /** A note of a render whose process has gone: written as a live note is, never locked. */
        juce::File leftNote (const juce::String& text)
        {
            // Numbers are appended rather than bracketed, so several notes get distinct names in
            // the same folder.
            auto note = notes.getNonexistentChildFile ("left", ".render", false);
            note.replaceWithText (text);
            return note;
        }

        // A half-written temporary file for a target in the bounces folder, as a render that died
        // would leave it.
        juce::File leftTemporaryFile (const juce::String& target)
        {
            auto file = chooseRenderTemporaryFile (bounces.getChildFile (target));
            file.replaceWithText ("half a render");
            return file;
        }

        juce::File bounces { juce::File::createTempFile ("bounces") };
        juce::File notes { juce::File::createTempFile ("unfinishedRenders") };
    };
}

TEST_F (UnfinishedRenders, TemporaryFilesAreHiddenBesideTheTargetAndRecognisable)
{
    const auto target = bounces.getChildFile ("b01.wav");
    // Two calls for one target must differ, and neither call creates the file.
    const auto a = chooseRenderTemporaryFile (target), b = chooseRenderTemporaryFile (target);

    EXPECT_NE (a, b);
    EXPECT_EQ (a.getParentDirectory(), bounces);
    EXPECT_TRUE (a.getFileName().startsWith (".b01.wav."));
    EXPECT_TRUE (a.getFileName().endsWith (".rendering"));
    EXPECT_FALSE (a.exists());

    // Only the full pattern counts: a leading dot, the target's name, a middle part and
    // ".rendering". Each of the last two names misses one part.
    EXPECT_TRUE (isRenderTemporaryFileName (a));
    EXPECT_FALSE (isRenderTemporaryFileName (target));
    EXPECT_FALSE (isRenderTemporaryFileName (bounces.getChildFile ("b01.rendering")));
    EXPECT_FALSE (isRenderTemporaryFileName (bounces.getChildFile (".b01_temp1234.wav")));
}

TEST_F (UnfinishedRenders, TheFilesOfNotesNobodyHoldsAreRemovedWithTheirNotes)
{
    const auto first = leftTemporaryFile ("b01.wav"), second = leftTemporaryFile ("b02.wav");
    leftNote (first.getFullPathName());
    // A trailing newline in the note still leads to its file.
    leftNote (second.getFullPathName() + "\n");

    auto removed = removeUnfinishedRenders (notes);

    EXPECT_EQ (removed.size(), 2);
    EXPECT_TRUE (removed.contains (first));
    EXPECT_TRUE (removed.contains (second));
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (notes.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (UnfinishedRenders, ANoteOfALiveRenderIsKept)
{
    const auto temporary = leftTemporaryFile ("live.wav");

    {
        // The note stays held while this object lives, so a sweep in this scope must leave it and
        // its file alone.
        const UnfinishedRenderNote note (notes, temporary);
        ASSERT_TRUE (note.getNoteFile().existsAsFile());
        EXPECT_EQ (note.getNoteFile().loadFileAsString(), temporary.getFullPathName());

        EXPECT_TRUE (removeUnfinishedRenders (notes).isEmpty());
        EXPECT_TRUE (temporary.existsAsFile());
        EXPECT_TRUE (note.getNoteFile().existsAsFile());
    }

    // The note goes with its render; the file is the render's own business.
    EXPECT_EQ (notes.getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_TRUE (temporary.existsAsFile());
}

TEST_F (UnfinishedRenders, ANoteNamingAnythingButARendersTemporaryFileOnlyLosesTheNote)
{
    const auto song = bounces.getChildFile ("song.wav");
    song.replaceWithText ("a finished bounce");
    const auto folderNamedLikeATemporaryFile = bounces.getChildFile (".x.wav.1.rendering");
    folderNamedLikeATemporaryFile.createDirectory();
    const auto link = bounces.getChildFile (".y.wav.2.rendering");
    song.createSymbolicLink (link, true);

    // A finished bounce, a folder and a symbolic link named like temporary files, a relative path,
    // an empty note and a file that is gone: each loses only its note.
    for (const auto& text : { song.getFullPathName(), folderNamedLikeATemporaryFile.getFullPathName(),
                              link.getFullPathName(), juce::String ("relative/.a.wav.3.rendering"), juce::String(),
                              bounces.getChildFile (".gone.wav.4.rendering").getFullPathName() })
        leftNote (text);

    EXPECT_TRUE (removeUnfinishedRenders (notes).isEmpty());
    EXPECT_EQ (song.loadFileAsString(), "a finished bounce");
    EXPECT_TRUE (folderNamedLikeATemporaryFile.isDirectory());
    EXPECT_EQ (notes.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (UnfinishedRenders, WithoutAFolderNothingIsNotedAndNothingFails)
{
    // With no notes folder, the note has no file and nothing is written.
    const UnfinishedRenderNote note ({}, bounces.getChildFile (".a.wav.1.rendering"));
    EXPECT_EQ (note.getNoteFile(), juce::File());
    EXPECT_TRUE (removeUnfinishedRenders ({}).isEmpty());
    // A folder that does not exist yields an empty result.
    EXPECT_TRUE (removeUnfinishedRenders (bounces.getChildFile ("none")).isEmpty());
}

} // namespace daw::test
