/*
 * Logs why a server socket failed and asks the running application to quit with exit code 3.
 */
#include "server/BindFailure.h"

#include <juce_events/juce_events.h>

void quitAfterBindFailure (const juce::String& logLine)
{
    juce::Logger::writeToLog (logLine);

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue (3);
        juce::JUCEApplicationBase::quit();
    }
}
