#pragma once

#include "daw/engine/ScratchFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace daw
{

/** Looks at each plugin file in a child process (tools/plugin-scanner), so that a plugin that
    crashes or hangs while it is loaded takes only that process down. The child finds the file's
    plugin types and makes an instance of each, which proves it loads; it writes what it found to
    a file that this side reads once the child has ended.

    A child that crashes, hangs past the time limit, finds a plugin that will not load, or finds
    no plugin at all in a file its format offered for scanning makes findPluginTypesFor return
    false, and the known-plugin list then refuses (blacklists) the file, so that no later scan
    tries it again. Each child works in a folder of its own, which goes when the child has ended,
    whatever it left there. Safe to use from several scanning threads. */
class OutOfProcessPluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    explicit OutOfProcessPluginScanner (int timeoutMilliseconds = defaultTimeoutMs);

    static constexpr int defaultTimeoutMs = 30000;

    bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    /** The scanner program: "tembrel-plugin-scanner" beside the running executable. */
    static juce::File getScannerProgram();

    /** Tests point the scanner elsewhere; an empty file restores the default. */
    static void setScannerProgramForTesting (const juce::File&);

private:
    const int timeoutMs;
    ScratchFolder scratchFolder;

    bool runScanner (const juce::File& program, const juce::StringArray& arguments,
                     const juce::String& fileOrIdentifier, bool& cancelled);
};

} // namespace daw
