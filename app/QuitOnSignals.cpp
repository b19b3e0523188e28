/*
 * Routes SIGTERM and SIGHUP through a self-pipe. The handler writes one byte to the write end, and
 * an event-loop callback on the read end drains the pipe and asks the application to quit. The
 * constructor puts the callback and wakeFd in place before installing the handlers. The destructor
 * restores the old handlers before clearing wakeFd and closing the pipe.
 */
#include "app/QuitOnSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    const int quitSignals[] = { SIGTERM, SIGHUP };

    std::atomic<int> wakeFd { -1 };
    // Indexed like quitSignals, so each restore in the destructor pairs with the handler it
    // replaced.
    struct sigaction previousActions[2];

    void writeWakeByte (int)
    {
        // Only async-signal-safe calls here; errno belongs to the interrupted code.
        const int savedErrno = errno;
        const int fd = wakeFd.load();

        if (fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }

    void drain (int fd)
    {
        char bytes[64];

        // Reads until the pipe is empty, because several signals may have queued bytes; since the
        // pipe is non-blocking, the last read returns instead of waiting.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
    }
}

QuitOnSignals::QuitOnSignals()
{
    if (::pipe2 (pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        juce::Logger::writeToLog ("QuitOnSignals: no pipe, SIGTERM and SIGHUP end the engine at once");
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [] (int fd)
    {
        drain (fd);
        juce::Logger::writeToLog ("QuitOnSignals: termination signal, quitting");
        juce::JUCEApplicationBase::quit();
    });

    wakeFd.store (pipeEnds[1]);

    struct sigaction action {};
    action.sa_handler = writeWakeByte;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (int i = 0; i < 2; ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (int i = 0; i < 2; ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);

    wakeFd.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
