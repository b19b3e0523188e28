#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Watches the process that started the engine and quits the application when it has ended.

    On Linux the parent is held by a process file descriptor, which also stays correct when the
    process id is reused; where the kernel has none, the watch falls back to a signal-0 check.
    The check runs every interval (5000 ms); stopping the thread wakes it at once. */
class ParentChecker : public juce::Thread
{
public:
    static constexpr int defaultIntervalMs = 5000;

    /** onParentEnded runs on the watch thread; by default it quits the JUCE application. */
    explicit ParentChecker (juce::uint32 processId,
                            int intervalMs = defaultIntervalMs,
                            std::function<void()> onParentEnded = {});
    ~ParentChecker() override;

    void run() override;

    /** False when the parent could not be opened; the thread then returns at once. */
    bool isWatching() const  { return method != Method::none; }

private:
    enum class Method { none, processDescriptor, signalCheck };

    bool parentHasEnded() const;

    const juce::uint32 processId;
    const int intervalMs;
    std::function<void()> onParentEnded;
    Method method = Method::none;
    int processDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParentChecker)
};
