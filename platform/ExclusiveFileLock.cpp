#include "platform/ExclusiveFileLock.h"
#include "platform/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{

ExclusiveFileLock::ExclusiveFileLock (const juce::File& file)
{
    // O_NOFOLLOW: a symbolic link put where the file should be is not followed anywhere else.
    descriptor = ::open (toNarrowFileName (file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (descriptor < 0)
        return;

    int result;

    do
        result = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    locked = result == 0;
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);   // releases the lock
}

}
