#pragma once

#include "engine/EngineTypes.h"
#include "engine/Position.h"

class RequestValue;

/** The engine facade: every engine operation is one of its virtual functions, called by the
    control server through a Tembrel pointer and overridden by the main component, which publishes
    notifications and drives the window.

    The operations stand in a fixed order; later operations take their places among these. Those
    that touch an edit, a transport or a device run their work on the message thread through
    callOnMessageThread (engine/MessageThreadCall.h) while the caller waits. The facade's own
    forms of the operations below do nothing. */
class Tembrel
{
public:
    Tembrel();
    virtual ~Tembrel();

    /** Sends the request's own JSON text as a notification (runs on the caller's thread). */
    virtual void publishRequest (const RequestValue& request);

    /** Asks the application to quit. */
    virtual void quitApplication();

    /** Shows the main window without taking keyboard focus. */
    virtual void bringWindowToFront();

    /** Hides the main window. */
    virtual void hideWindow();

private:
    Tembrel (const Tembrel&) = delete;
    Tembrel& operator= (const Tembrel&) = delete;
};
