// Finds the plugin types in one plugin file and proves that each one loads and runs, in a process
// of its own, so that a plugin that crashes or hangs while loading takes only this process down.
//
//   tembrel-plugin-scanner FORMAT FILE-OR-IDENTIFIER ANSWER-FILE [SEARCH-PATH]
//
// FORMAT is a plugin format name ("VST3", "LV2"). SEARCH-PATH (folders separated by ";") is where
// LV2 plugins are looked for besides the default folders. The answer is written as the very last
// step, whole: <SCANRESULT complete="1"> with one <PLUGIN> element per type found, and an "error"
// attribute when a type would not load. A process that dies on the way leaves no answer, which the
// engine takes as a failed scan.
//
// The process works in the folder of its answer file: the temporary folder points there, so what
// JUCE or a plugin leaves in it goes with the folder, which the engine removes.

#include "daw/engine/PluginFormats.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>

namespace
{
    bool writeAnswer (const juce::File& answerFile, const juce::XmlElement& answer)
    {
        return answerFile.replaceWithText (answer.toString());
    }

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    /** Prepares the instance, runs one block of silence through it and releases it, as a host
        does before it ever destroys an instance: some plugins free in their clean-up what only
        activation allocates. */
    void runOnce (juce::AudioPluginInstance& instance)
    {
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> audio (juce::jmax (1, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        audio.clear();
        juce::MidiBuffer midi;
        instance.processBlock (audio, midi);

        instance.releaseResources();
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4 && argc != 5)
    {
        std::cerr << "usage: tembrel-plugin-scanner FORMAT FILE-OR-IDENTIFIER ANSWER-FILE [SEARCH-PATH]\n";
        return 2;
    }

    const auto formatName = juce::String::fromUTF8 (argv[1]);
    const auto fileOrIdentifier = juce::String::fromUTF8 (argv[2]);
    const auto answerFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3]));
    const auto searchPath = argc == 5 ? juce::FileSearchPath (juce::String::fromUTF8 (argv[4])) : juce::FileSearchPath();

    ::setenv ("TMPDIR", answerFile.getParentDirectory().getFullPathName().toRawUTF8(), 1);

    // Plugins are made on the message thread, which is this one.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    daw::addPluginFormats (formats);

    juce::AudioPluginFormat* format = nullptr;

    for (auto* f : formats.getFormats())
        if (f->getName() == formatName)
            format = f;

    juce::XmlElement answer ("SCANRESULT");

    if (format == nullptr)
    {
        answer.setAttribute ("error", "unknown plugin format " + formatName);
    }
    else
    {
        // A search loads LV2's own class definitions, from which a plugin's category comes, and
        // the folders the engine found the plugin in.
        if (formatName == "LV2")
        {
            auto folders = format->getDefaultLocationsToSearch();

            for (int i = 0; i < searchPath.getNumPaths(); ++i)
                folders.addIfNotAlreadyThere (searchPath[i]);

            format->searchPathsForPlugins (folders, true);
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, fileOrIdentifier);

        for (auto* description : found)
        {
            juce::String error;
            auto instance = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);

            if (instance == nullptr)
            {
                answer.setAttribute ("error", description->name + " could not be loaded: "
                                                 + (error.isNotEmpty() ? error : juce::String ("no reason given")));
                break;
            }

            runOnce (*instance);
            instance.reset();
            answer.addChildElement (description->createXml().release());
        }
    }

    answer.setAttribute ("complete", true);
    return writeAnswer (answerFile, answer) ? 0 : 1;
}
