#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace platform { class ExclusiveFileLock; }

namespace daw
{

/*  A render writes into a hidden temporary file beside its target and renames it to the target's
    name only once it is complete, so the rename is atomic. A process that dies in the middle (a
    crash, a kill) leaves that file behind in a folder nothing else looks at; so each render notes
    its temporary file in a folder of the engine's, with the note locked for as long as the render
    lives, and the next start removes the files of the notes that no process holds any more. */

/** The temporary file a render of the target writes first: hidden, in the target's folder, named
    after the target with a random part, ending in ".rendering". Nothing is created. */
juce::File chooseRenderTemporaryFile (const juce::File& target);

/** Whether the file has the name chooseRenderTemporaryFile gives. */
bool isRenderTemporaryFileName (const juce::File&);

/** The note of one running render: a file "<random>.render" in the folder that holds the
    temporary file's path, locked while this object lives and removed when it goes. */
class UnfinishedRenderNote
{
public:
    /** Notes the file; without a folder, or when the folder cannot be written, nothing is noted
        (the render runs all the same). */
    UnfinishedRenderNote (const juce::File& folder, const juce::File& temporaryFile);
    ~UnfinishedRenderNote();

    /** The note's file, or none when nothing was noted. */
    const juce::File& getNoteFile() const noexcept      { return note; }

private:
    juce::File note;
    std::unique_ptr<platform::ExclusiveFileLock> lock;

    JUCE_DECLARE_NON_COPYABLE (UnfinishedRenderNote)
};

/** Removes the temporary files named in the folder's notes that no running render holds, and
    those notes. A note that names anything other than a regular file with a render's temporary
    name only loses its note. Returns the files removed. */
juce::Array<juce::File> removeUnfinishedRenders (const juce::File& folder);

} // namespace daw
