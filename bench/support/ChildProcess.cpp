/*
 * Starts a program with posix_spawn, with its standard output joined to a pipe whose read end the
 * parent reads as a FILE stream, and optionally with HOME replaced and standard error sent to
 * /dev/null. waitForLine and readLine read that stream line by line. waitForExit and stop reap the
 * child and set pid to 0, so the destructor's stopChild call then does nothing. Otherwise the
 * destructor kills and reaps the child, then closes the stream.
 */
#include "ChildProcess.h"
#include "StopChild.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tembrel::bench
{

namespace
{
    /** The caller's environment, with HOME replaced when a home is given. The strings live in
        `storage`, which must outlive the returned pointers. */
    std::vector<char*> makeEnvironment (const std::string& home, std::vector<std::string>& storage)
    {
        // The new HOME goes first, and the loop below drops the caller's HOME entries, so the
        // child sees exactly one.
        if (! home.empty())
            storage.push_back ("HOME=" + home);

        for (auto** e = environ; *e != nullptr; ++e)
            if (home.empty() || std::strncmp (*e, "HOME=", 5) != 0)
                storage.push_back (*e);

        // The pointers are taken only once storage has stopped growing, because pushing onto
        // storage afterwards could move the strings and leave these pointers dangling.
        std::vector<char*> envp;
        for (auto& e : storage)
            envp.push_back (e.data());
        // posix_spawn reads argv and envp up to a null pointer.
        envp.push_back (nullptr);
        return envp;
    }
}

ChildProcess::ChildProcess (std::vector<std::string> args, const std::string& home, bool discardErrors)
{
    int pipeEnds[2];

    if (::pipe (pipeEnds) != 0)
        std::exit (1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    // The child must not hold the read end, or it would keep its own pipe open for reading.
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);

    if (discardErrors)
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    std::vector<std::string> environmentStrings;
    auto envp = makeEnvironment (home, environmentStrings);

    // posix_spawn does not search PATH, so argv[0] must be a full path. The child's id is written
    // into the member pid here.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    {
        std::fprintf (stderr, "Could not start %s\n", argv[0]);
        std::exit (1);
    }

    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    output = ::fdopen (pipeEnds[0], "r");
}

ChildProcess::~ChildProcess()
{
    stopChild (pid, SIGKILL);

    if (output != nullptr)
        std::fclose (output);
}

bool ChildProcess::waitForLine (const char* start)
{
    char line[256];

    // Lines are read in pieces of at most 255 characters plus the terminator.
    while (std::fgets (line, sizeof (line), output) != nullptr)
        if (std::strncmp (line, start, std::strlen (start)) == 0)
            return true;

    return false;
}

bool ChildProcess::readLine (std::string& line)
{
    line.clear();
    char chunk[256];

    while (std::fgets (chunk, sizeof (chunk), output) != nullptr)
    {
        // Pieces are joined until one ends in a newline. For example, a 600-character line arrives
        // as 255, 255 and 90 characters plus the newline.
        line += chunk;

        if (! line.empty() && line.back() == '\n')
        {
            line.pop_back();
            return true;
        }
    }

    // A last line with no newline still counts as a line. An empty result at end of stream gives
    // false.
    return ! line.empty();
}

void ChildProcess::waitForExit()
{
    if (pid > 0)
        ::waitpid (pid, nullptr, 0);

    // Reaped: the destructor must not signal this number, which the system may hand out again.
    pid = 0;
}

void ChildProcess::stop (int signal)
{
    stopChild (pid, signal);
    pid = 0;
}

} // namespace tembrel::bench
