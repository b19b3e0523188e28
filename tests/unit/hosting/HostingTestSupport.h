#pragma once

#include "SynthEditFixture.h"
#include "AudioMeasure.h"

#include "daw/plugins/ExternalPlugin.h"

namespace daw::test
{

/** The VST3 gain plugin the build makes, and the LV2 bundle of plugins that never load. */
juce::File getTestGainVst3();
juce::File getCrashingLv2Bundle();

constexpr const char* egAmpUri = "http://lv2plug.in/plugins/eg-amp";
constexpr const char* jx10Uri = "http://drobilla.net/plugins/mda/JX10";
constexpr const char* crashOnLoadUri = "urn:tembrel:test:crash-on-load";
constexpr const char* hangOnLoadUri = "urn:tembrel:test:hang-on-load";

juce::AudioPluginFormat* findFormat (PluginManager&, const juce::String& formatName);

/** Scans one file or identifier into the engine's known-plugin list, through its scanner. */
juce::Array<juce::PluginDescription> scanPlugin (PluginManager&, const juce::String& formatName,
                                                 const juce::String& fileOrIdentifier);

/** The sine synth's edit with a way to put external plugins after the synth on track 0. */
struct HostingEdit : public SynthEdit
{
    /** Scans the plugin (which must be found) and inserts it after the synth. */
    ExternalPlugin* insertExternal (const juce::String& formatName, const juce::String& fileOrIdentifier);
    ExternalPlugin* insertExternal (const juce::PluginDescription&);

    /** RMS of track 0 while a note of `note` sounds for a second. */
    double renderedLevel (int note = 69);
    juce::AudioBuffer<float> renderNote (int note = 69);

    /** The edit written out and read back, as saving and loading its file does. */
    std::unique_ptr<Edit> saveAndReload();
};

/** The automatable parameter whose name is `name`, or null. */
AutomatableParameter* findParameter (ExternalPlugin&, const juce::String& name);

/** Sets the parameter from the text the plugin shows for it ("-6" for -6 dB). */
void setParameterFromText (ExternalPlugin&, const juce::String& name, const juce::String& text);

/** Pitch of a tone rich in harmonics, by autocorrelation, in Hz. */
double autocorrelationPitch (const juce::AudioBuffer<float>&, double from, double to, double sampleRate = testSampleRate);

} // namespace daw::test
