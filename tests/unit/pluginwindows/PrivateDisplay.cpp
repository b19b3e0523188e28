#include "PrivateDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <sys/prctl.h>

PrivateDisplay::PrivateDisplay()
{
    int fds[2];

    if (pipe (fds) != 0)
        return;

    pid = fork();

    if (pid == 0)
    {
        close (fds[0]);

        // The server goes with the test program, however that ends, and keeps quiet.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        dup2 (devNull, 2);

        const auto fd = std::to_string (fds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                "-screen", "0", "1280x1024x24", (char*) nullptr);
        _exit (127);
    }

    close (fds[1]);

    // Xvfb writes the display number once it accepts clients.
    std::string text;
    pollfd p { fds[0], POLLIN, 0 };

    while (poll (&p, 1, 10000) > 0)
    {
        char c;

        if (read (fds[0], &c, 1) != 1 || c == '\n')
            break;

        text += c;
    }

    close (fds[0]);

    if (! text.empty())
    {
        number = std::atoi (text.c_str());
        setenv ("DISPLAY", (":" + text).c_str(), 1);
    }
}

PrivateDisplay::~PrivateDisplay()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

void ignoreXErrors()
{
    // A program that is not a JUCE application gets Xlib's default error handler, which ends
    // the process on any error; JUCE applications install one that ignores them. Do the same.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
