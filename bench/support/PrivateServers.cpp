/*
 * Starts the private servers that a benchmarked engine needs, and then the engine itself.
 * startXvfb and startJack set DISPLAY and JACK_DEFAULT_SERVER in this process's environment, and
 * ChildProcess copies that environment into each later child, so both must run before the engine
 * starts. EngineWithDevice's constructor runs them, makes a scratch home and waits for the
 * engine's ready line. The destructor stops the engine first, then jackd and Xvfb with SIGTERM,
 * and finally removes the folder.
 */
#include "PrivateServers.h"
#include "StopChild.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tembrel::bench
{

std::unique_ptr<ChildProcess> startXvfb()
{
    // The display number ranges from 200 to 899. For example, pid 12345 gives 12345 % 700 = 445,
    // which yields ":645".
    const auto display = ":" + std::to_string (200 + ::getpid() % 700);
    auto xvfb = std::make_unique<ChildProcess> (std::vector<std::string> { "/usr/bin/Xvfb", display, "-nolisten", "tcp" }, std::string(), true);
    ::setenv ("DISPLAY", display.c_str(), 1);
    // Readiness is not checked, so a fixed one-second wait gives Xvfb time to open the display.
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    return xvfb;
}

std::unique_ptr<ChildProcess> startJack (const std::string& purpose)
{
    const auto name = "tembrel-" + purpose + "-" + std::to_string (::getpid());
    std::vector<std::string> args { "/usr/bin/jackd", "-n", name };

    // Before the driver options, -r asks jackd not to run in real time. The later -r belongs to
    // the dummy driver and sets the rate.
    if (::geteuid() != 0)
        args.push_back ("-r");

    args.insert (args.end(), { "-d", "dummy", "-r", "48000", "-p", "512" });
    auto jackd = std::make_unique<ChildProcess> (args, std::string(), true);
    ::setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);

    // jack_wait looks for the server named in JACK_DEFAULT_SERVER, which was set just above, and
    // gives up after 10 seconds.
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
    // stopChild has already reaped the child. This call only sets its pid to 0, so reset's
    // destructor sends no SIGKILL to a number that may already be reused.
    child->waitForExit();
    child.reset();
}

EngineWithDevice::EngineWithDevice (const std::string& binary, const std::string& purpose)
{
    xvfb = startXvfb();
    jackd = startJack (purpose);

    std::string folder = "/tmp/" + purpose + "-home-XXXXXX";

    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
    if (::mkdtemp (folder.data()) == nullptr)
    {
        std::fprintf (stderr, "No scratch folder\n");
        std::exit (1);
    }

    home = folder;
    ::setenv ("TMPDIR", home.c_str(), 1);

    // The log goes to a file, so that nobody has to keep reading the engine's output.
    engine = std::make_unique<ChildProcess> (std::vector<std::string> { binary, "-l", home + "/engine.log" }, home, true);

    // The engine's output is read only up to this line and is never read again.
    if (! engine->waitForLine ("Initialization finished"))
    {
        std::fprintf (stderr, "The engine did not start\n");
        std::exit (1);
    }

    // Requests within the first 100 ms of the responder are discarded.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
}

EngineWithDevice::~EngineWithDevice()
{
    // The engine goes first, killed with SIGKILL if quit() has not already reaped it, while its
    // audio and display servers still exist.
    engine.reset();
    terminate (jackd);
    terminate (xvfb);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all (home, ignored);
}

void EngineWithDevice::quit (zmq::socket_t& requester)
{
    zmq::message_t reply;
    // A REQ socket has to receive after each send. The reply's content is ignored, and if recv
    // times out, waitForExit still blocks until the engine ends.
    requester.send (zmq::str_buffer (R"({"cmd":"quit"})"), zmq::send_flags::none);
    (void) requester.recv (reply, zmq::recv_flags::none);
    engine->waitForExit();
}

} // namespace tembrel::bench
