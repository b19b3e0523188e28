#pragma once

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

/** While it lives, writes past `bytes` in any file of this process fail as they would on a full
    disk (EFBIG instead of ENOSPC, with the signal for it ignored). The limit is the whole
    process's, so keep the scope to the writes under test. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (std::int64_t bytes)
        : oldHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        getrlimit (RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = (rlim_t) bytes;
        applied = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, oldHandler);
    }

    bool wasApplied() const noexcept    { return applied; }

private:
    rlimit old {};
    void (*oldHandler) (int);
    bool applied = false;

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;
};
