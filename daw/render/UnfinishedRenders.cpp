#include "daw/render/UnfinishedRenders.h"
#include "platform/ExclusiveFileLock.h"

namespace daw
{

namespace
{
    const char* const temporarySuffix = ".rendering";
    const char* const noteSuffix = ".render";

    juce::String randomName()
    {
        return juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    }
}

juce::File chooseRenderTemporaryFile (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    juce::File file;

    do
        file = folder.getChildFile ("." + target.getFileName() + "." + randomName() + temporarySuffix);
    while (file.exists());

    return file;
}

bool isRenderTemporaryFileName (const juce::File& file)
{
    const auto name = file.getFileName();
    return name.startsWithChar ('.') && name.endsWith (temporarySuffix);
}

UnfinishedRenderNote::UnfinishedRenderNote (const juce::File& folder, const juce::File& temporaryFile)
{
    if (folder == juce::File() || ! folder.createDirectory())
        return;

    // Written and locked under a name the clean-up does not look at, then renamed (the lock goes
    // with the file), so the clean-up never finds a note that is not yet complete and held.
    const auto name = randomName();
    const auto pending = folder.getChildFile (name + ".writing");
    auto pendingLock = std::make_unique<platform::ExclusiveFileLock> (pending);

    if (pendingLock->isLocked())
    {
        const auto path = temporaryFile.getFullPathName();
        bool written = false;

        {
            juce::FileOutputStream out (pending);
            written = out.openedOk() && out.writeText (path, false, false, nullptr) && (out.flush(), out.getStatus().wasOk());
        }

        const auto noteFile = folder.getChildFile (name + noteSuffix);

        if (written && pending.moveFileTo (noteFile))
        {
            note = noteFile;
            lock = std::move (pendingLock);
            return;
        }
    }

    pending.deleteFile();
}

UnfinishedRenderNote::~UnfinishedRenderNote()
{
    // Removed while still locked, so the clean-up of another start never takes it for a note
    // whose process has gone.
    if (note != juce::File())
        note.deleteFile();

    lock.reset();
}

juce::Array<juce::File> removeUnfinishedRenders (const juce::File& folder)
{
    juce::Array<juce::File> removed;

    if (! folder.isDirectory())
        return removed;

    for (const auto& note : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + noteSuffix))
    {
        const platform::ExclusiveFileLock lock (note);

        if (! lock.isLocked())
            continue;   // its render is still running in another process

        const auto path = note.loadFileAsString().trim();

        if (juce::File::isAbsolutePath (path))
        {
            const juce::File temporary (path);

            if (isRenderTemporaryFileName (temporary) && temporary.existsAsFile() && ! temporary.isSymbolicLink()
                 && temporary.deleteFile())
                removed.add (temporary);
        }

        note.deleteFile();
    }

    // Notes that were still being written when their process ended.
    for (const auto& pending : folder.findChildFiles (juce::File::findFiles, false, "*.writing"))
        if (const platform::ExclusiveFileLock lock (pending); lock.isLocked())
            pending.deleteFile();

    return removed;
}

} // namespace daw
