#include "app/TembrelApp.h"
#include "app/CommandLineOptions.h"
#include "app/MainWindow.h"
#include "app/NoGuessedDisplay.h"
#include "app/OldRecordings.h"
#include "app/QuitOnSignals.h"
#include "engine/DataFolder.h"
#include "engine/synth/SoundfontPreload.h"
#include "daw/daw.h"
#include "platform/ParentChecker.h"
#include "platform/ProcessId.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

TembrelApp::TembrelApp()
{
    refuseGuessedDisplay();
}

TembrelApp::~TembrelApp()
{
    quitOnSignals.reset();
    parentChecker.reset();
    mainWindow.reset();
    logger.reset();

    // A thread still stuck inside libjack may hold locks that libjack's own clean-up at exit
    // waits for. Everything of the engine is closed and written by now, so the process ends here.
    if (daw::BoundedJackCall::isStuck())
    {
        std::cout.flush();
        std::fflush (nullptr);
        std::_Exit (getApplicationReturnValue());
    }
}

void TembrelApp::initialise (const juce::String& commandLine)
{
    std::cout << "PID " << platform::getOwnProcessId() << "\n";

    // The largest single piece of the start-up; everything below runs while it reads.
    startLoadingEngineSoundfonts();

    // From here on a termination signal takes the same way out as "quit".
    quitOnSignals = std::make_unique<QuitOnSignals>();

    auto options = CommandLineOptions::parse (commandLine);

    if (options.logFileValue.isNotEmpty())
        installLogger (options.logFileValue, options.logFile);

    if (options.parentProcessId > 0)
        parentChecker = std::make_unique<ParentChecker> ((juce::uint32) options.parentProcessId);

    removeOldRecordings (getTembrelDataFolder(), juce::Time::currentTimeMillis());

    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    if (parentChecker != nullptr)
        parentChecker->startThread();

    std::cout << "Initialization finished" << std::endl;
}

void TembrelApp::installLogger (const juce::String& logFileValue, const juce::File& logFile)
{
    // No file logger is installed yet, so these lines reach only the debugger output.
    juce::Logger::writeToLog ("juce::Logger set to " + logFileValue);

    if (! logFile.hasWriteAccess())
    {
        juce::Logger::writeToLog ("ERROR: specified log file is not writable!");
        return;
    }

    logger = std::make_unique<juce::FileLogger> (logFile, getApplicationName() + " " + getApplicationVersion(), 128 * 1024);
    juce::Logger::setCurrentLogger (logger.get());
}

void TembrelApp::shutdown()
{
    if (parentChecker != nullptr)
        parentChecker->stopThread (100);

    mainWindow.reset();
    quitOnSignals.reset();

    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
}

void TembrelApp::systemRequestedQuit()
{
    quit();
}

void TembrelApp::unhandledException (const std::exception* e, const juce::String& sourceFilename, int lineNumber)
{
    juce::Logger::writeToLog ("FATAL ERROR: unhandled exception at " + sourceFilename + ":" + juce::String (lineNumber));

    if (e != nullptr)
        juce::Logger::writeToLog (e->what());
}
