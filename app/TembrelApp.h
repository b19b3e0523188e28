#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ParentChecker;
class QuitOnSignals;

/** The engine program. Start-up prints "PID <id>" and, at its end, "Initialization finished" on
    standard output; the engine then runs until the "quit" command, a quit request of the system,
    the end of the parent process, SIGINT, SIGTERM or SIGHUP, or a failed socket bind (exit code 3). */
class TembrelApp : public juce::JUCEApplication
{
public:
    class MainWindow;

    TembrelApp();
    ~TembrelApp() override;

    const juce::String getApplicationName() override     { return "Tembrel"; }
    const juce::String getApplicationVersion() override  { return "0.6.4"; }
    bool moreThanOneInstanceAllowed() override           { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void unhandledException (const std::exception*, const juce::String& sourceFilename, int lineNumber) override;

private:
    void installLogger (const juce::String& logFileValue, const juce::File& logFile);

    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ParentChecker> parentChecker;
    std::unique_ptr<QuitOnSignals> quitOnSignals;
};
