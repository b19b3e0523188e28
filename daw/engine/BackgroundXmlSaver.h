#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>

namespace daw
{

/** Saves versions of an XML document on a thread of its own, so that the thread that changes the
    document does not wait for the disk (a file replaced whole is flushed to the disk, which can
    take a long while on a busy machine). Only the newest version that waits is saved: a burst of
    changes costs one or two saves. What still waits when this object goes is saved before it
    goes. */
class BackgroundXmlSaver : private juce::Thread
{
public:
    /** Saves a version; returns false when it could not. Called on this object's thread. */
    using Save = std::function<bool (const juce::XmlElement&)>;

    /** `failureMessage` is logged whenever a save fails. */
    BackgroundXmlSaver (const juce::String& threadName, Save, juce::String failureMessage);
    ~BackgroundXmlSaver() override;

    /** Takes a version to save (any thread); one that still waits is dropped for it. */
    void save (std::unique_ptr<juce::XmlElement>);

private:
    const Save saveVersion;
    const juce::String failureMessage;

    std::mutex waitingLock;
    std::unique_ptr<juce::XmlElement> waiting;

    /** Saves what waits now: on this object's thread, then in the destructor once that thread
        has ended, so that one save runs at a time and an older version never lands after a newer
        one. */
    void saveWaitingNow();
    void run() override;

    JUCE_DECLARE_NON_COPYABLE (BackgroundXmlSaver)
};

} // namespace daw
