/*
 * Locates the application's data folder and prepares it. The folder is created when missing and
 * then tested by actually writing a file, and any failure becomes a one-line reason that is logged
 * and returned. The reason comes from lstat and stat, the path's file status, or the creation
 * result, and otherwise from the errno of open or write.
 */
#include "engine/DataFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

juce::File getTembrelDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tembrel");
}

namespace
{
    juce::String errnoText (int error)
    {
        return juce::String (std::strerror (error));
    }

    /** Why a path that should be a folder is none. */
    juce::String whyNoFolder (const juce::File& folder, const juce::Result& creation)
    {
        const auto path = folder.getFullPathName().toRawUTF8();
        struct stat info {};

        // lstat looks at the link itself while stat follows it, so a link whose stat fails points
        // nowhere or loops; errno is copied before any other call can change it.
        if (::lstat (path, &info) == 0 && S_ISLNK (info.st_mode) && ::stat (path, &info) != 0)
        {
            const int error = errno;

            if (error == ELOOP)
                return "is a symbolic link that loops";

            return "is a dangling symbolic link (" + errnoText (error) + ")";
        }

        if (folder.existsAsFile())
            return "is a file, not a folder";

        return "could not be created (" + creation.getErrorMessage() + ")";
    }

    /** Writing a file is the one test that holds for every cause (permissions, read-only mounts,
        full disks, and root, whom access() never refuses). */
    juce::String whyNotWritable (const juce::File& folder)
    {
        const auto probe = folder.getNonexistentChildFile (".write-test", ".tmp", false);
        // O_EXCL makes open fail rather than reuse a file that appeared between choosing the name
        // and opening it.
        const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
            return "cannot be written (" + errnoText (errno) + ")";

        const char byte = 0;
        const bool written = ::write (fd, &byte, 1) == 1;
        // errno is taken before close and unlink, which may overwrite it.
        const int error = errno;
        ::close (fd);
        ::unlink (probe.getFullPathName().toRawUTF8());

        return written ? juce::String() : "cannot be written (" + errnoText (error) + ")";
    }
}

juce::Result prepareDataFolder (const juce::File& folder)
{
    juce::String problem;

    if (! folder.isDirectory())
    {
        const auto creation = folder.createDirectory();

        // isDirectory decides success, not the creation Result; that Result only supplies the
        // message when neither a bad link nor a file explains the failure.
        if (! folder.isDirectory())
            problem = whyNoFolder (folder, creation);
    }

    // A folder that could not be made is not probed, so only one reason is reported.
    if (problem.isEmpty())
        problem = whyNotWritable (folder);

    if (problem.isEmpty())
        return juce::Result::ok();

    const auto message = folder.getFullPathName() + " " + problem;
    juce::Logger::writeToLog ("prepareDataFolder " + message + "; recordings cannot be kept there");
    return juce::Result::fail (message);
}
