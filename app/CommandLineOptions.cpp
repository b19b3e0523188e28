/*
 * Turns the command line into options: the log file only when its value is non-empty, and the
 * parent process id, falling back to 0.
 */
#include "app/CommandLineOptions.h"
#include "protocol/IntText.h"

CommandLineOptions CommandLineOptions::parse (const juce::String& commandLine)
{
    juce::ArgumentList args ("", commandLine);
    CommandLineOptions options;

    options.logFileValue = args.getValueForOption ("--log-file|-l");

    if (options.logFileValue.isNotEmpty())
        options.logFile = args.getFileForOption ("--log-file|-l");

    options.parentProcessId = parseIntOr (args.getValueForOption ("-f"), 0);
    return options;
}
