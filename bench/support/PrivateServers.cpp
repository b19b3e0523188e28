#include "PrivateServers.h"
#include "StopChild.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tembrel::bench
{

std::unique_ptr<ChildProcess> startXvfb()
{
    const auto display = ":" + std::to_string (200 + ::getpid() % 700);
    auto xvfb = std::make_unique<ChildProcess> (std::vector<std::string> { "/usr/bin/Xvfb", display, "-nolisten", "tcp" }, std::string(), true);
    ::setenv ("DISPLAY", display.c_str(), 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    return xvfb;
}

std::unique_ptr<ChildProcess> startJack (const std::string& purpose)
{
    const auto name = "tembrel-" + purpose + "-" + std::to_string (::getpid());
    std::vector<std::string> args { "/usr/bin/jackd", "-n", name };

    if (::geteuid() != 0)
        args.push_back ("-r");

    args.insert (args.end(), { "-d", "dummy", "-r", "48000", "-p", "512" });
    auto jackd = std::make_unique<ChildProcess> (args, std::string(), true);
    ::setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);

    if (std::system ("jack_wait -w -t 10 > /dev/null 2>&1") != 0)
    {
        std::fprintf (stderr, "The JACK dummy server did not start\n");
        std::exit (1);
    }

    return jackd;
}

void terminate (std::unique_ptr<ChildProcess>& child)
{
    stopChild (child->getPid(), SIGTERM);
    child->waitForExit();
    child.reset();
}

} // namespace tembrel::bench
