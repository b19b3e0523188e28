#include "daw/devices/GuardedJackDeviceType.h"
#include "daw/devices/JackServerProbe.h"
#include "daw/devices/BoundedJackCall.h"

#include <vector>

namespace daw
{

GuardedJackDevice::GuardedJackDevice (std::unique_ptr<juce::AudioIODevice> jucesDevice)
    : juce::AudioIODevice (jucesDevice->getName(), jucesDevice->getTypeName()),
      inner (std::move (jucesDevice))
{
}

GuardedJackDevice::~GuardedJackDevice()
{
    if (wasShutDownByServer())
    {
        juce::Logger::writeToLog ("JACK device " + getName() + " outlived its server; kept closed");
        keepForever();
        return;
    }

    // Deleting the device closes its client. The call holds the last reference, so the device
    // goes on the call's own thread, or never if libjack does not return.
    if (BoundedJackCall::isStuck())
        keepForever();
    else
        BoundedJackCall::run ("device release", [device = std::move (inner)]() mutable { device.reset(); });
}

void GuardedJackDevice::keepForever()
{
    static juce::CriticalSection keptLock;
    static std::vector<std::shared_ptr<juce::AudioIODevice>> kept;
    const juce::ScopedLock sl (keptLock);
    kept.push_back (std::move (inner));
}

bool GuardedJackDevice::wasShutDownByServer()
{
    if ((openedHere && ! inner->isOpen()) || (startedHere && ! inner->isPlaying()))
        shutDownByServer = true;

    return shutDownByServer;
}

juce::String GuardedJackDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                      double sampleRate, int bufferSizeSamples)
{
    wasShutDownByServer();
    auto error = std::make_shared<juce::String>();

    const bool returned = BoundedJackCall::run ("device opening",
        [device = inner, error, inputChannels, outputChannels, sampleRate, bufferSizeSamples]
        {
            *error = device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
        });

    // Read only when the call returned: an abandoned call may still write it.
    const auto result = returned ? *error : juce::String ("JACK did not answer in time");
    openedHere = result.isEmpty();
    startedHere = false;
    return result;
}

void GuardedJackDevice::close()
{
    wasShutDownByServer();
    openedHere = startedHere = false;
    BoundedJackCall::run ("device closing", [device = inner] { device->close(); });
}

void GuardedJackDevice::start (juce::AudioIODeviceCallback* callback)
{
    wasShutDownByServer();
    inner->start (callback);
    startedHere = callback != nullptr && inner->isPlaying();
}

void GuardedJackDevice::stop()
{
    wasShutDownByServer();
    startedHere = false;
    inner->stop();
}

//==============================================================================
/** Passes JUCE's type's "devices changed" calls (ports connected or disconnected) on to this
    type's own listeners, the device manager among them. */
struct GuardedJackDeviceType::ChangeForwarder : public juce::AudioIODeviceType::Listener
{
    explicit ChangeForwarder (GuardedJackDeviceType& t) : owner (t) {}
    void audioDeviceListChanged() override   { owner.callDeviceChangeListeners(); }
    GuardedJackDeviceType& owner;
};

GuardedJackDeviceType::GuardedJackDeviceType (std::unique_ptr<juce::AudioIODeviceType> jucesJackType,
                                              bool skipRepeatOfFirstScan)
    : juce::AudioIODeviceType ("JACK"),
      inner (std::move (jucesJackType)),
      forwarder (std::make_unique<ChangeForwarder> (*this)),
      scansToSkip (skipRepeatOfFirstScan ? 1 : 0)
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
    if (++scansDone == 2 && scansToSkip > 0)
    {
        --scansToSkip;
        return;
    }

    // The probe lists the devices itself, so a scan never takes libjack into this process.
    JackServerProbe::Listing listing;
    const auto outcome = JackServerProbe::probe (listing);

    if (outcome != JackServerProbe::Outcome::serverRunning)
    {
        juce::Logger::writeToLog (juce::String ("JACK scan skipped: ") + JackServerProbe::describe (outcome));
        inputNames.clear();
        outputNames.clear();
        return;
    }

    inputNames = listing.inputNames;
    outputNames = listing.outputNames;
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
    if (auto* guarded = dynamic_cast<GuardedJackDevice*> (device))
        device = &guarded->getInner();

    // JUCE's type is not read while a call that may be scanning with it has not returned.
    if (! innerHasScanned || BoundedJackCall::isStuck())
        return -1;

    // JUCE's type knows the device's names by its own (older) scan; the index is in this type's list.
    const auto index = inner->getIndexOfDevice (device, asInput);
    return index < 0 ? -1 : getDeviceNames (asInput).indexOf (inner->getDeviceNames (asInput)[index]);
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

    // JUCE's type creates devices only from names of a scan of its own, which runs in this
    // process: it is done only when that scan lacks a name asked for.
    auto innerLacks = [this] (const juce::String& name, bool input)
    {
        return name.isNotEmpty() && ! inner->getDeviceNames (input).contains (name);
    };

    const bool scanFirst = ! innerHasScanned || innerLacks (inputDeviceName, true) || innerLacks (outputDeviceName, false);
    auto created = std::make_shared<std::unique_ptr<juce::AudioIODevice>>();

    // Both the scan and the new device open a JACK client here; a device created too late is
    // deleted on the call's thread with the last reference to it.
    const bool returned = BoundedJackCall::run ("device creation",
        [type = inner, created, scanFirst, outputDeviceName, inputDeviceName]
        {
            if (scanFirst)
                type->scanForDevices();

            created->reset (type->createDevice (outputDeviceName, inputDeviceName));
        });

    if (! returned)
        return nullptr;

    innerHasScanned = innerHasScanned || scanFirst;
    return *created != nullptr ? new GuardedJackDevice (std::move (*created)) : nullptr;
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
            types.insert (i, new GuardedJackDeviceType (std::move (jucesType), true));
            break;
        }
    }
}

juce::String GuardedAudioDeviceManager::openDefaultDevices (int numInputChannels, int numOutputChannels)
{
    // Sets the types up and scans them; the current type is then the first one with devices.
    getAvailableDeviceTypes();
    auto* type = getCurrentDeviceTypeObject();

    auto defaultName = [type] (bool input) -> juce::String
    {
        const auto names = type->getDeviceNames (input);
        return names[juce::jmax (0, type->getDefaultDeviceIndex (input))];
    };

    const auto inputName = numInputChannels > 0 && type != nullptr ? defaultName (true) : juce::String();
    const auto outputName = numOutputChannels > 0 && type != nullptr ? defaultName (false) : juce::String();

    // Nothing to open: JUCE's own way costs nothing then.
    if (inputName.isEmpty() && outputName.isEmpty())
        return initialiseWithDefaultDevices (numInputChannels, numOutputChannels);

    // A setup naming both devices and no channels opens them directly with the default channels;
    // should that fail, JUCE falls back to its own choice of default devices.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", type->getTypeName());
    setup.setAttribute ("audioInputDeviceName", inputName);
    setup.setAttribute ("audioOutputDeviceName", outputName);
    return initialise (numInputChannels, numOutputChannels, &setup, true);
}

} // namespace daw
