/*
 * Resolves the insert's two channel names against the open device and routes each block out and
 * back through the link. The names are resolved again whenever either property changes or the
 * device broadcaster reports a change. The link is registered as a device callback client in the
 * constructor and removed in the destructor.
 */
#include "daw/plugins/InsertPlugin.h"

namespace daw
{

const char* InsertPlugin::xmlTypeName = "insert";

InsertPlugin::InsertPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      manualAdjustMs (addParam ("manual adjust", "Manual Adjust", "manualAdjustMs", { -500.0f, 500.0f }, 0.0f)),
      outputWatcher (state, "outputDevice", [this] { connectChannels(); }),
      inputWatcher (state, "inputDevice", [this] { connectChannels(); })
{
    // Without a host there is no device access, so both names resolve to -1 and the return stays
    // silent.
    if (host != nullptr)
        devices = host->getDeviceAccess();

    if (devices != nullptr)
    {
        devices->getDeviceChangeBroadcaster().addChangeListener (this);
        devices->addAudioCallbackClient (&link);
    }

    // Resolves the names already held in the state when the plugin is created.
    connectChannels();
}

InsertPlugin::~InsertPlugin()
{
    if (devices != nullptr)
    {
        devices->removeAudioCallbackClient (&link);
        devices->getDeviceChangeBroadcaster().removeChangeListener (this);
    }
}

juce::String InsertPlugin::getName() const
{
    const auto name = state["name"].toString();
    return name.isNotEmpty() ? name : juce::String ("Insert");
}

int InsertPlugin::findChannel (const juce::StringArray& channelNames, const juce::String& name, const juce::String& genericPrefix)
{
    if (name.isEmpty())
        return -1;

    // An exact channel name wins over the generic form, so a device channel really called "Output
    // 3" maps to its own index.
    if (const int exact = channelNames.indexOf (name); exact >= 0)
        return exact;

    // "Output 3" or "Output 3 + 4": the pair from channel 3 (counted from 1).
    if (name.startsWithIgnoreCase (genericPrefix + " "))
    {
        // Takes the text after the prefix and a space, up to any "+". So "Output 3 + 4" gives "3"
        // and channel index 2; the number after "+" is not read.
        const auto number = name.substring (genericPrefix.length() + 1).upToFirstOccurrenceOf ("+", false, false).trim();

        if (number.containsOnly ("0123456789") && number.isNotEmpty())
        {
            const int channel = number.getIntValue() - 1;

            // A number of 0, or one beyond the device's channel count, gives -1.
            if (juce::isPositiveAndBelow (channel, channelNames.size()))
                return channel;
        }
    }

    return -1;
}

void InsertPlugin::connectChannels()
{
    juce::StringArray outputs, inputs;

    if (devices != nullptr)
    {
        outputs = devices->getOpenDeviceChannelNames (false);
        inputs = devices->getOpenDeviceChannelNames (true);
    }

    // Both sides are set together. When there is no device access the lists are empty, which makes
    // each side -1.
    link.setChannels (findChannel (outputs, getOutputDevice(), "Output"), findChannel (inputs, getInputDevice(), "Input"));
}

void InsertPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    // Offline renders get silence, as they cannot pass through the hardware.
    if (rc.isRendering)
    {
        rc.destBuffer->clear (rc.bufferStartSample, rc.bufferNumSamples);
        return;
    }

    // The push comes before the pull, so each call sends its block and takes whatever has already
    // come back from earlier blocks; the return replaces the track's audio.
    link.pushSend (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    link.pullReturn (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

} // namespace daw
