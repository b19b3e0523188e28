#pragma once

#include "SynthEditFixture.h"
#include "AudioMeasure.h"

#include "daw/plugins/ExternalPlugin.h"

namespace daw::test
{

/** The VST3 gain plugin the build makes, the LV2 bundle of plugins that never load, and the LV2
    bundle of plugins that need the host to keep LV2's rules. */
juce::File getTestGainVst3();
juce::File getCrashingLv2Bundle();
juce::File getLifecycleLv2Bundle();

/** The folder of LV2 plugins from Debian that script/setup unpacks for the tests (SWH plugins,
    so-synth, EQ10Q); not one that the engine searches by default. */
juce::File getDebianTestLv2Folder();

/** The folder of x42's LV2 plugins from Debian, which script/setup unpacks apart from the others. */
juce::File getX42TestLv2Folder();

constexpr const char* egAmpUri = "http://lv2plug.in/plugins/eg-amp";
constexpr const char* jx10Uri = "http://drobilla.net/plugins/mda/JX10";
constexpr const char* crashOnLoadUri = "urn:tembrel:test:crash-on-load";
constexpr const char* hangOnLoadUri = "urn:tembrel:test:hang-on-load";
constexpr const char* freesWhatActivateAllocatesUri = "urn:tembrel:test:frees-what-activate-allocates";
constexpr const char* utf8LabelsUri = "urn:tembrel:test:utf8-labels";

juce::AudioPluginFormat* findFormat (PluginManager&, const juce::String& formatName);

/** Lets the engine's LV2 format (and so the scanner's child) find the plugins in this folder. */
void searchLv2Folder (PluginManager&, const juce::File& folder);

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
