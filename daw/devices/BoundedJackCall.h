#pragma once

#include <functional>

namespace daw
{

/** Runs a call into libjack on a thread of its own and waits for it a limited time.

    libjack can block for good inside this process: while other JACK servers start and stop on
    the machine, a client's close has been seen waiting forever on a lock of libjack's, and every
    later open or close of any client in the process would wait on the same lock. A call that
    does not return within its limit is left running on its thread (it owns whatever it was
    given, so nothing it touches goes away); from then on, until it returns, every further call
    is refused at once and JACK is treated as absent, so start-up and quit go on without it.

    Message thread (or one thread at a time); the wait is the only blocking. */
class BoundedJackCall
{
public:
    /** Long enough for a loaded machine, where opening a client can take seconds. */
    static constexpr int defaultLimitMs = 10000;

    /** Runs `call` and returns true when it returned within the limit. Refuses (false, without
        running it) while an earlier call is still stuck. `what` names the call in the log. */
    static bool run (const char* what, std::function<void()> call);

    /** The limit of every call; overridable for tests (0 restores the default). */
    static void setLimitMs (int limitMs);

    /** True while a call that passed its limit has not returned. */
    static bool isStuck();
};

} // namespace daw
