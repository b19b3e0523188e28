#pragma once

#include "daw/PluginHost.h"
#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/InsertDeviceLink.h"
#include "daw/plugins/StateWatcher.h"

namespace daw
{

/** A hardware insert: the track's audio goes out to the output channels named `outputDevice` and
    what comes back on the input channels named `inputDevice` replaces it. A name is a channel
    name of the open audio device, or "Output N" / "Input N" (N from 1) for the pair starting at
    channel N; `manualAdjustMs` is kept for the delay the outboard gear adds.

    The track's signal is always replaced by the return, which comes back about a block late
    through the device callback. With no device running, a name that matches no channel, or
    nothing wired to the return channels (as on a dummy server), the return is silence; offline
    renders, which cannot pass through hardware, get silence too. */
class InsertPlugin : public BuiltInPlugin,
                     private juce::ChangeListener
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

    /** -500..500 ms. */
    const AutomatableParameter::Ptr manualAdjustMs;

    /** The first channel a name stands for among the device's channel names, or -1. */
    static int findChannel (const juce::StringArray& channelNames, const juce::String& name, const juce::String& genericPrefix);

private:
    InsertDeviceLink link;
    PluginDeviceAccess* devices = nullptr;
    StateWatcher outputWatcher, inputWatcher;

    void connectChannels();
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { connectChannels(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertPlugin)
};

} // namespace daw
