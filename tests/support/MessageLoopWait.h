#pragma once

#include <juce_events/juce_events.h>

/** Runs the message loop in short steps until the condition holds (true) or the time is up
    (false, after one last look), so that a loaded machine only makes a test slower instead of
    failing it. */
template <typename Condition>
bool runMessageLoopUntil (Condition&& condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (condition())
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return condition();
}
