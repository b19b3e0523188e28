#include "daw/engine/OutOfProcessPluginScanner.h"

#include "platform/HelperProgram.h"

namespace daw
{

namespace
{
    juce::CriticalSection programLock;
    juce::File programOverride;

    void logScanFailure (const juce::String& fileOrIdentifier, const juce::String& reason)
    {
        juce::Logger::writeToLog ("Plugin scan failed: " + fileOrIdentifier + " (" + reason + ")");
    }
}

OutOfProcessPluginScanner::OutOfProcessPluginScanner (int timeout) : timeoutMs (timeout)
{
}

juce::File OutOfProcessPluginScanner::getScannerProgram()
{
    {
        const juce::ScopedLock sl (programLock);

        if (programOverride != juce::File())
            return programOverride;
    }

    return HelperProgram::besideExecutable ("tembrel-plugin-scanner");
}

void OutOfProcessPluginScanner::setScannerProgramForTesting (const juce::File& program)
{
    const juce::ScopedLock sl (programLock);
    programOverride = program;
}

bool OutOfProcessPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                                    juce::OwnedArray<juce::PluginDescription>& result,
                                                    const juce::String& fileOrIdentifier)
{
    const auto program = getScannerProgram();

    if (! program.existsAsFile())
    {
        logScanFailure (fileOrIdentifier, "the scanner program " + program.getFullPathName() + " is missing");
        return false;
    }

    juce::TemporaryFile output ("scan.xml");

    // The child's output goes nowhere that it could fill up: its answer is in the file.
    const auto outcome = HelperProgram::run (program, { format.getName(), fileOrIdentifier, output.getFile().getFullPathName() },
                                             timeoutMs, 0, [this] { return shouldExit(); });

    if (! outcome.started)
    {
        logScanFailure (fileOrIdentifier, "the scanner program could not be started");
        return false;
    }

    if (outcome.cancelled)
        return true;    // cancelled: neither found nor refused

    if (outcome.timedOut)
    {
        logScanFailure (fileOrIdentifier, "it did not finish within " + juce::String (timeoutMs / 1000.0, 1) + " s");
        return false;
    }

    // The child writes its answer whole, as its last step: no answer means it died on the way.
    auto answer = juce::parseXML (output.getFile());

    if (answer == nullptr || ! answer->hasTagName ("SCANRESULT") || ! answer->getBoolAttribute ("complete"))
    {
        logScanFailure (fileOrIdentifier, "the scanner crashed");
        return false;
    }

    if (answer->hasAttribute ("error"))
    {
        logScanFailure (fileOrIdentifier, answer->getStringAttribute ("error"));
        return false;
    }

    for (auto* e : answer->getChildWithTagNameIterator ("PLUGIN"))
    {
        auto description = std::make_unique<juce::PluginDescription>();

        if (description->loadFromXml (*e))
            result.add (std::move (description));
    }

    return true;
}

} // namespace daw
