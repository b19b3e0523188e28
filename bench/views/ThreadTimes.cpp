#include "ThreadTimes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tembrel::bench
{

namespace
{
    /** utime + stime of a stat file. The name in parentheses may hold blanks and parentheses, so
        the fields are counted from the last closing parenthesis (field 2's end). */
    double cpuSecondsFromStat (const std::string& path)
    {
        char text[1024] = {};

        if (auto* file = std::fopen (path.c_str(), "r"))
        {
            const auto length = std::fread (text, 1, sizeof (text) - 1, file);
            std::fclose (file);
            text[length] = 0;
        }

        const auto* afterName = std::strrchr (text, ')');
        unsigned long long user = 0, system = 0;

        // Fields 3 to 13, then utime (14) and stime (15).
        if (afterName == nullptr
            || std::sscanf (afterName + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
            return -1.0;

        return (double) (user + system) / (double) ::sysconf (_SC_CLK_TCK);
    }
}

double threadCpuSeconds (pid_t pid, pid_t tid)
{
    return cpuSecondsFromStat ("/proc/" + std::to_string (pid) + "/task/" + std::to_string (tid) + "/stat");
}

double processCpuSeconds (pid_t pid)
{
    return cpuSecondsFromStat ("/proc/" + std::to_string (pid) + "/stat");
}

} // namespace tembrel::bench
