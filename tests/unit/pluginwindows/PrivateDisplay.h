#pragma once

#include <sys/types.h>

/** An Xvfb server of this process's own, with the display number Xvfb chose itself; DISPLAY
    points at it while it lives. */
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();

    bool isRunning() const noexcept     { return pid > 0 && number >= 0; }

private:
    pid_t pid = -1;
    int number = -1;
};

/** Makes X errors harmless, as they are in the application. */
void ignoreXErrors();
