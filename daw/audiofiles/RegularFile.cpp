/*
 * Tells whether a path can be read as a regular file, and opens it for reading without blocking on
 * anything else. whyNotARegularFile stats the path and turns either errno or the file's kind into
 * a short reason. openRegularFile runs that check, opens the path non-blocking, then runs the same
 * checkStat on the descriptor, since the path may have changed in between. The stream it returns
 * reads with pread from its own position, and setPosition clamps that position to the size fstat
 * reported at open.
 */
#include "daw/audiofiles/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace daw
{

namespace
{
    juce::String describeKind (mode_t mode)
    {
        if (S_ISDIR (mode))   return "a folder";
        if (S_ISFIFO (mode))  return "a FIFO";
        if (S_ISSOCK (mode))  return "a socket";
        if (S_ISCHR (mode))   return "a character device";
        if (S_ISBLK (mode))   return "a block device";
        return "not a regular file";
    }

    juce::String describeError (int error)
    {
        switch (error)
        {
            case ENOENT:   return "no such file";
            case ELOOP:    return "a loop of symbolic links";
            case EACCES:   return "not readable";
            // ENOTDIR means some part of the path is not a folder, so the file cannot be there; it
            // reads the same as ENOENT.
            case ENOTDIR:  return "no such file";
            default:       return juce::String (std::strerror (error));
        }
    }

    // Empty when the mode is a regular file that may be read; callers treat any non-empty text as
    // a refusal.
    juce::String checkStat (const struct stat& info)
    {
        if (! S_ISREG (info.st_mode))
            return describeKind (info.st_mode);

        // Root reads whatever it likes; a file that grants nobody reading is still left alone.
        if (geteuid() == 0 && (info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
            return "not readable";

        return {};
    }

    /** A regular file read by position; the descriptor is its own. */
    class RegularFileInputStream : public juce::InputStream
    {
    public:
        RegularFileInputStream (int descriptor, juce::int64 size) : fd (descriptor), length (size) {}
        ~RegularFileInputStream() override   { ::close (fd); }

        juce::int64 getTotalLength() override     { return length; }
        bool isExhausted() override               { return position >= length; }
        juce::int64 getPosition() override        { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            // Seeks past either end are clamped, not refused, so this always returns true; a read
            // at length then returns 0 bytes.
            position = juce::jlimit ((juce::int64) 0, length, newPosition);
            return true;
        }

        int read (void* dest, int numBytes) override
        {
            if (numBytes <= 0)
                return 0;

            int done = 0;

            // Loops because pread may return fewer bytes than asked. A signal interruption
            // retries, and an error or end of file (0) stops with what was read so far.
            while (done < numBytes)
            {
                const auto got = ::pread (fd, static_cast<char*> (dest) + done, (size_t) (numBytes - done), (off_t) position);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    break;

                done += (int) got;
                position += got;
            }

            return done;
        }

    private:
        const int fd;
        // The size fstat saw at open. setPosition clamps to it, but read stops only where pread
        // returns no more.
        const juce::int64 length;
        juce::int64 position = 0;
    };
}

juce::String whyNotARegularFile (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return describeError (errno);

    return checkStat (info);
}

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file, juce::String& whyNot)
{
    whyNot = whyNotARegularFile (file);

    if (whyNot.isNotEmpty())
        return {};

    // The path may have been replaced since: non-blocking, so that a FIFO put there now cannot
    // hold the open, and checked again on the descriptor itself.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        whyNot = describeError (errno);
        return {};
    }

    struct stat info {};

    // The assignment inside the condition keeps checkStat's reason; if fstat itself failed, whyNot
    // is still empty here and errno supplies the reason.
    if (::fstat (fd, &info) != 0 || (whyNot = checkStat (info)).isNotEmpty())
    {
        if (whyNot.isEmpty())
            whyNot = describeError (errno);

        ::close (fd);
        return {};
    }

    // The stream now owns fd and closes it when destroyed.
    return std::make_unique<RegularFileInputStream> (fd, (juce::int64) info.st_size);
}

} // namespace daw
