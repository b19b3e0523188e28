#pragma once

#include <juce_core/juce_core.h>

/** What the command line asks for: "--log-file=<path>" or "-l <path>" names the log file,
    "-f <id>" the process whose end ends the engine. */
struct CommandLineOptions
{
    /** The log file option's value as given, empty when there is none. */
    juce::String logFileValue;

    /** The log file, resolved from the current directory with quotes removed; only set when
        logFileValue is not empty. */
    juce::File logFile;

    /** The parent's process id; 0 or less means no parent watch. */
    int parentProcessId = 0;

    static CommandLineOptions parse (const juce::String& commandLine);
};
