#include "daw/engine/OutOfProcessPluginScanner.h"
#include "daw/engine/Lv2PluginFormat.h"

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

    // The child's folder: its answer, and whatever it or its plugin leaves in the temporary folder.
    const auto childFolder = scratchFolder.createChildFolder ("scan");
    const auto removeChildFolder = juce::ScopeGuard { [childFolder] { childFolder.deleteRecursively(); } };
    const auto answerFile = childFolder.getChildFile ("answer.xml");

    juce::StringArray arguments { format.getName(), fileOrIdentifier, answerFile.getFullPathName() };

    // LV2 plugins are found by folder: the child searches where this side has searched.
    auto* lv2 = dynamic_cast<Lv2PluginFormat*> (&format);

    if (lv2 != nullptr)
        arguments.add (lv2->getSearchedLocations().toString());

    bool cancelled = false;

    if (! runScanner (program, arguments, fileOrIdentifier, cancelled))
        return cancelled;   // cancelled: neither found nor refused

    // The child writes its answer whole, as its last step: no answer means it died on the way.
    auto answer = juce::parseXML (answerFile);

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

        if (! description->loadFromXml (*e))
            continue;

        // A rescan compares the time of the bundle this side found with the one kept here.
        if (lv2 != nullptr)
            if (auto bundle = lv2->getBundleOf (description->fileOrIdentifier); bundle != juce::File())
                description->lastFileModTime = Lv2PluginFormat::getBundleTime (bundle);

        result.add (std::move (description));
    }

    // The format offered this file as a plugin: one that holds none failed to load.
    if (result.isEmpty())
    {
        logScanFailure (fileOrIdentifier, "no plugin could be loaded from it");
        return false;
    }

    return true;
}

bool OutOfProcessPluginScanner::runScanner (const juce::File& program, const juce::StringArray& arguments,
                                            const juce::String& fileOrIdentifier, bool& cancelled)
{
    // The child's output goes nowhere that it could fill up: its answer is in the file.
    const auto outcome = HelperProgram::run (program, arguments, timeoutMs, 0,
                                             [this] { return shouldExit(); });

    if (! outcome.started)
    {
        logScanFailure (fileOrIdentifier, "the scanner program could not be started");
        return false;
    }

    if (outcome.cancelled)
    {
        cancelled = true;
        return false;
    }

    if (outcome.timedOut)
    {
        logScanFailure (fileOrIdentifier, "it did not finish within " + juce::String (timeoutMs / 1000.0, 1) + " s");
        return false;
    }

    return true;
}

} // namespace daw
