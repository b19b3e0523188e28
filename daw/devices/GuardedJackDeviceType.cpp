#include "daw/devices/GuardedJackDeviceType.h"
#include "daw/devices/JackServerProbe.h"

namespace daw
{

/** Passes JUCE's type's "devices changed" calls (ports connected or disconnected) on to this
    type's own listeners, the device manager among them. */
struct GuardedJackDeviceType::ChangeForwarder : public juce::AudioIODeviceType::Listener
{
    explicit ChangeForwarder (GuardedJackDeviceType& t) : owner (t) {}
    void audioDeviceListChanged() override   { owner.callDeviceChangeListeners(); }
    GuardedJackDeviceType& owner;
};

GuardedJackDeviceType::GuardedJackDeviceType (std::unique_ptr<juce::AudioIODeviceType> jucesJackType)
    : juce::AudioIODeviceType ("JACK"),
      inner (std::move (jucesJackType)),
      forwarder (std::make_unique<ChangeForwarder> (*this))
{
    inner->addListener (forwarder.get());
}

GuardedJackDeviceType::~GuardedJackDeviceType()
{
    inner->removeListener (forwarder.get());
}

bool GuardedJackDeviceType::serverAnswers (const char* purpose) const
{
    const auto outcome = JackServerProbe::probe();

    if (outcome == JackServerProbe::Outcome::serverRunning)
        return true;

    juce::Logger::writeToLog (juce::String ("JACK ") + purpose + " skipped: " + JackServerProbe::describe (outcome));
    return false;
}

void GuardedJackDeviceType::scanForDevices()
{
    if (! serverAnswers ("scan"))
    {
        inputNames.clear();
        outputNames.clear();
        return;
    }

    inner->scanForDevices();
    innerHasScanned = true;
    inputNames = inner->getDeviceNames (true);
    outputNames = inner->getDeviceNames (false);
}

juce::StringArray GuardedJackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int GuardedJackDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int GuardedJackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return innerHasScanned ? inner->getIndexOfDevice (device, asInput) : -1;
}

bool GuardedJackDeviceType::hasSeparateInputsAndOutputs() const
{
    return inner->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* GuardedJackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    if (! serverAnswers ("open"))
        return nullptr;

    // JUCE's type creates devices only from names of a scan of its own.
    if (! innerHasScanned)
    {
        inner->scanForDevices();
        innerHasScanned = true;
    }

    return inner->createDevice (outputDeviceName, inputDeviceName);
}

//==============================================================================
void GuardedAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    for (int i = 0; i < types.size(); ++i)
    {
        if (types[i]->getTypeName() == "JACK")
        {
            std::unique_ptr<juce::AudioIODeviceType> jucesType (types.removeAndReturn (i));
            types.insert (i, new GuardedJackDeviceType (std::move (jucesType)));
            break;
        }
    }
}

} // namespace daw
