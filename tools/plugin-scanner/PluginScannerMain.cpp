// Finds the plugin types in one plugin file and proves that each one loads, in a process of its own,
// so that a plugin that crashes or hangs while loading takes only this process down.
//
//   tembrel-plugin-scanner FORMAT FILE-OR-IDENTIFIER ANSWER-FILE
//
// FORMAT is a plugin format name ("VST3", "LV2"). The answer is written as the very last step, whole:
// <SCANRESULT complete="1"> with one <PLUGIN> element per type found, and an "error" attribute when
// a type would not load. A process that dies on the way leaves no answer, which the engine takes as
// a failed scan.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
    bool writeAnswer (const juce::File& answerFile, const juce::XmlElement& answer)
    {
        return answerFile.replaceWithText (answer.toString());
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: tembrel-plugin-scanner FORMAT FILE-OR-IDENTIFIER ANSWER-FILE\n";
        return 2;
    }

    const auto formatName = juce::String::fromUTF8 (argv[1]);
    const auto fileOrIdentifier = juce::String::fromUTF8 (argv[2]);
    const auto answerFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3]));

    // Plugins are made on the message thread, which is this one.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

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
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, fileOrIdentifier);

        for (auto* description : found)
        {
            juce::String error;
            auto instance = format->createInstanceFromDescription (*description, 44100.0, 512, error);

            if (instance == nullptr)
            {
                answer.setAttribute ("error", description->name + " could not be loaded: "
                                                 + (error.isNotEmpty() ? error : juce::String ("no reason given")));
                break;
            }

            instance.reset();
            answer.addChildElement (description->createXml().release());
        }
    }

    answer.setAttribute ("complete", true);
    return writeAnswer (answerFile, answer) ? 0 : 1;
}
