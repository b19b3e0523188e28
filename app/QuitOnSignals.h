#pragma once

/** Lets SIGTERM and SIGHUP end the engine the way "quit" and SIGINT do: the application is asked
    to quit on the message thread, so "quitting" is published, the request in flight is answered
    and recordings are closed. The handler only writes one byte to a pipe, which wakes the message
    loop at once whichever thread the signal landed on.

    Create on the message thread after the message manager exists; the destructor puts the
    previous handlers back. One instance at a time. */
class QuitOnSignals
{
public:
    QuitOnSignals();
    ~QuitOnSignals();

    QuitOnSignals (const QuitOnSignals&) = delete;
    QuitOnSignals& operator= (const QuitOnSignals&) = delete;

private:
    int pipeEnds[2] = { -1, -1 };
};
