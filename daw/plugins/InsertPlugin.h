#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** A hardware insert: the track's audio goes out to the output device `outputDevice` and what
    comes back on the input device `inputDevice` replaces it, `manualAdjustMs` being the extra
    delay the outboard gear adds.

    The track's signal is always replaced by the return. The device side is not connected yet, so
    the return is silence: the same as on a device whose return channels nothing is wired to. */
class InsertPlugin : public BuiltInPlugin
{
public:
    explicit InsertPlugin (const PluginCreationInfo&);
    ~InsertPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool producesAudioWhenNoAudioInput() override           { return true; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override;

    juce::String getOutputDevice() const                    { return state["outputDevice"].toString(); }
    void setOutputDevice (const juce::String& d)            { state.setProperty ("outputDevice", d, nullptr); }
    juce::String getInputDevice() const                     { return state["inputDevice"].toString(); }
    void setInputDevice (const juce::String& d)             { state.setProperty ("inputDevice", d, nullptr); }

    /** -500..500 ms. */
    const AutomatableParameter::Ptr manualAdjustMs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertPlugin)
};

} // namespace daw
