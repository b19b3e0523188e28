/*
 * Reads one field of a process's /proc status file and converts its kilobyte figure to megabytes.
 */
#include "ResidentMemory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tembrel::bench
{

namespace
{
    double statusFieldMegabytes (pid_t pid, const std::string& field)
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind (field, 0) == 0)
                return std::atof (line.c_str() + field.size()) / 1024.0;

        // A missing file or field gives 0.
        return 0.0;
    }
}

double residentMegabytes (pid_t pid)
{
    return statusFieldMegabytes (pid, "VmRSS:");
}

double sharedResidentMegabytes (pid_t pid)
{
    return statusFieldMegabytes (pid, "RssShmem:");
}

} // namespace tembrel::bench
