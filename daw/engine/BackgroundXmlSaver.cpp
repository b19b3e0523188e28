/*
 * The constructor starts a thread that waits for save's notify, takes whichever version waits, and
 * saves it. The destructor stops that thread, then saves anything still left.
 */
#include "daw/engine/BackgroundXmlSaver.h"

namespace daw
{

BackgroundXmlSaver::BackgroundXmlSaver (const juce::String& threadName, Save s, juce::String message)
    : juce::Thread (threadName), saveVersion (std::move (s)), failureMessage (std::move (message))
{
    startThread();
}

BackgroundXmlSaver::~BackgroundXmlSaver()
{
    // This waits without limit, so a save in progress ends before the final one starts.
    stopThread (-1);
    saveWaitingNow();
}

void BackgroundXmlSaver::save (std::unique_ptr<juce::XmlElement> version)
{
    {
        const std::lock_guard<std::mutex> sl (waitingLock);
        waiting = std::move (version);
    }

    notify();
}

void BackgroundXmlSaver::saveWaitingNow()
{
    std::unique_ptr<juce::XmlElement> version;

    {
        const std::lock_guard<std::mutex> sl (waitingLock);
        // The version is taken under the lock and saved outside it, so save() never waits for the
        // disk.
        version = std::move (waiting);
    }

    if (version != nullptr && ! saveVersion (*version))
        juce::Logger::writeToLog (failureMessage);
}

void BackgroundXmlSaver::run()
{
    while (! threadShouldExit())
    {
        // Wakes on each notify.
        wait (-1);
        saveWaitingNow();
    }
}

} // namespace daw
