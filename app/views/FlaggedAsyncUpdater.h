#pragma once

#include <juce_events/juce_events.h>

/** Deferred work in kinds: a listener callback raises the flag of one kind of work, and the
    subclass's handleAsyncUpdate consumes the flags in its own order. Any number of raises before
    the update runs lead to one update on the message thread. */
class FlaggedAsyncUpdater : public juce::AsyncUpdater
{
public:
    void raiseFlag (bool& flag) noexcept
    {
        flag = true;
        triggerAsyncUpdate();
    }

    bool consumeFlag (bool& flag) noexcept
    {
        if (! flag)
            return false;

        flag = false;
        return true;
    }
};
