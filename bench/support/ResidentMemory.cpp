#include "ResidentMemory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tembrel::bench
{

double residentMegabytes (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;

    return 0.0;
}

} // namespace tembrel::bench
