/*
 * Wraps a JUCE audio device manager and registers itself as its audio callback, change listener
 * and MIDI input callback. Each audio block goes to the client list and then to the test tone.
 * Wave inputs are rebuilt lazily from the open device's input channel names and the stereo pair
 * bits, whenever a getter or the change broadcast finds them stale. Physical MIDI inputs are
 * rebuilt only on rescan, and devices that leave either list move to retiredDevices rather than
 * being destroyed. The MIDI lists are guarded by midiDeviceLock because messages arrive on the
 * MIDI input thread.
 */
#include "daw/devices/DeviceManager.h"

namespace daw
{

namespace
{
    // Wave inputs that a fresh installation records from: the first two channels.
    juce::BigInteger defaultEnabledWaveInputChannels()
    {
        // Bits 0 and 1 are set, so channels 0 and 1 are enabled; this is saved as the hex string
        // "3".
        juce::BigInteger bits;
        bits.setRange (0, 2, true);
        return bits;
    }

    const juce::Identifier settingsTag ("DEVICESETTINGS");
    const juce::String settingsProperty ("deviceSettings");
    const juce::Identifier inEnabledAttribute ("inEnabled");
}

DeviceManager::DeviceManager (PropertyStorage& storage)
    : propertyStorage (storage),
      enabledWaveInputChannels (defaultEnabledWaveInputChannels()),
      midiInputLister ([] { return juce::MidiInput::getAvailableDevices(); })
{
    // The destructor unregisters these in reverse order before closing the device.
    deviceManager.addAudioCallback (this);
    deviceManager.addChangeListener (this);
    deviceManager.addMidiInputDeviceCallback ({}, this);
    // Fills physicalMidiInputs through the lister set in the initializer list.
    rescanMidiInputDevices();
}

DeviceManager::~DeviceManager()
{
    // The writer thread is stopped first, with up to 2000 ms for it to finish.
    recordingWriterThread.stopThread (2000);
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.removeChangeListener (this);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
}

//==============================================================================
void DeviceManager::addAudioCallbackClient (AudioCallbackClient* client)
{
    // Null and duplicate clients are ignored, so a client is never prepared twice through this
    // path.
    if (client == nullptr || clients.contains (client))
        return;

    // A client joining a running device is prepared with the device's current rate and block size
    // before it is added, so the audio thread never processes it unprepared. Clients added while
    // stopped are prepared by prepareAll when the device starts.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        client->prepareToPlay (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());

    // add refuses a client when all capacity slots are taken; this assertion flags that case in
    // debug builds.
    jassert (clients.size() < AudioCallbackClientList::capacity);
    clients.add (client);
}

void DeviceManager::removeAudioCallbackClient (AudioCallbackClient* client)
{
    // remove returns only after the audio thread has left any block that may still use the client,
    // so released() below never runs alongside its processing. A client not in the list is left
    // untouched.
    if (! clients.remove (client))
        return;

    // Mirrors the prepare in addAudioCallbackClient: with no device playing, the client is not
    // told.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        client->released();
}

juce::StringArray DeviceManager::getOpenDeviceChannelNames (bool inputs)
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return inputs ? device->getInputChannelNames() : device->getOutputChannelNames();

    return {};
}

double DeviceManager::getSampleRate() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentSampleRate();

    return 0.0;
}

int DeviceManager::getBlockSize() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentBufferSizeSamples();

    return 0;
}

void DeviceManager::playTestSound()
{
    // JUCE's own test sound would free its buffer on the audio thread when it ends.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        testTone.start (device->getCurrentSampleRate());
    else
        testTone.stop();
}

juce::AudioDeviceManager::LevelMeter::Ptr DeviceManager::getInputLevelGetter()
{
    return deviceManager.getInputLevelGetter();
}

//==============================================================================
void DeviceManager::setSettingsFile (const juce::File& file)
{
    settingsFile = file;
}

void DeviceManager::saveSettings()
{
    juce::XmlElement root (settingsTag.toString());
    // Saved in hex: channels 0, 1 and 3 enabled give binary 1011, which is written as "b".
    root.setAttribute (inEnabledAttribute, enabledWaveInputChannels.toString (16));

    // The device state becomes the first child only when the manager returns one; loadSettings
    // reads the first child back as that state.
    if (auto audioState = deviceManager.createStateXml())
        root.addChildElement (audioState.release());

    // The property storage always gets a copy; the file is written only when setSettingsFile set a
    // non-default file.
    propertyStorage.setCustomProperty (settingsProperty, root.toString());

    if (settingsFile == juce::File())
        return;

    // The parent directory is created first, so writeTo does not fail on a first save.
    settingsFile.getParentDirectory().createDirectory();

    if (! root.writeTo (settingsFile))
        juce::Logger::writeToLog ("DeviceManager could not save settings to " + settingsFile.getFullPathName());
}

std::unique_ptr<juce::XmlElement> DeviceManager::loadSettings()
{
    // The file takes precedence whenever it exists, even when it fails to parse; nothing is loaded
    // in that case, with no fallback to the storage.
    auto root = settingsFile.existsAsFile()
                    ? juce::parseXML (settingsFile)
                    : juce::parseXML (propertyStorage.getCustomProperty (settingsProperty).toString());

    if (root == nullptr || ! root->hasTagName (settingsTag.toString()))
        return {};

    // Without the attribute the current bits stay as they are, which is the two-channel default on
    // a fresh instance.
    if (root->hasAttribute (inEnabledAttribute))
    {
        juce::BigInteger bits;
        bits.parseString (root->getStringAttribute (inEnabledAttribute), 16);
        enabledWaveInputChannels = bits;
        // Sent even when the parsed bits equal the old ones.
        sendChangeMessage();
    }

    // A copy is returned, so the caller owns it once root is freed.
    if (auto* audioState = root->getFirstChildElement())
        return std::make_unique<juce::XmlElement> (*audioState);

    return {};
}

//==============================================================================
void DeviceManager::rebuildWaveInputsIfNeeded()
{
    // Stays empty when no device is open, which leaves no wave inputs.
    juce::StringArray channelNames;

    if (auto* device = deviceManager.getCurrentAudioDevice())
        channelNames = device->getInputChannelNames();

    // A rebuild is skipped when the names and pair bits match what the current list was built
    // from. The last test forces a rebuild when the list is empty while channels exist, or the
    // list is not empty while there are no channels.
    if (channelNames == waveInputChannelNamesInUse && stereoWaveInputPairs == stereoWaveInputPairsInUse
         && ! waveInputs.empty() == ! channelNames.isEmpty())
        return;

    // Devices whose name and channels stay the same survive, so the instances that hold them and
    // their monitoring state are not disturbed by a reopen of the same device.
    auto names = getWaveInputDeviceNames (channelNames);
    std::vector<std::unique_ptr<WaveInputDevice>> rebuilt;

    for (int channel = 0; channel < names.size(); ++channel)
    {
        int second = -1;
        auto name = names[channel];

        // Only an even channel that has a following channel, with its pair bit set, merges. For
        // example, with four channels and only pair 1 stereo, channels 0 and 1 stay mono and
        // channels 2 and 3 form one input, giving three devices.
        if (channel % 2 == 0 && channel + 1 < names.size() && stereoWaveInputPairs[channel / 2])
        {
            second = channel + 1;
            name = mergeWaveInputNames (names[channel], names[second]);
        }

        std::unique_ptr<WaveInputDevice> device;

        // Reuse needs the same first channel, second channel and name. A slot already moved from
        // is null, so it cannot match twice.
        for (auto& old : waveInputs)
        {
            if (old != nullptr && old->getChannelIndex() == channel && old->getSecondChannelIndex() == second
                 && old->getName() == name)
            {
                device = std::move (old);
                break;
            }
        }

        if (device == nullptr)
            device = std::make_unique<WaveInputDevice> (*this, name, channel, second);

        rebuilt.push_back (std::move (device));

        // Skips the partner channel already taken by the stereo input.
        if (second >= 0)
            ++channel;
    }

    // Devices not reused are moved to retiredDevices, where they stay alive for contexts that
    // still hold them.
    for (auto& old : waveInputs)
        if (old != nullptr)
            retiredDevices.push_back (std::move (old));

    waveInputs = std::move (rebuilt);
    waveInputChannelNamesInUse = channelNames;
    stereoWaveInputPairsInUse = stereoWaveInputPairs;
    // Sent after every rebuild, even one that reused every device.
    sendChangeMessage();
}

int DeviceManager::getNumWaveInDevices()
{
    rebuildWaveInputsIfNeeded();
    return (int) waveInputs.size();
}

WaveInputDevice* DeviceManager::getWaveInDevice (int index)
{
    rebuildWaveInputsIfNeeded();
    return juce::isPositiveAndBelow (index, (int) waveInputs.size()) ? waveInputs[(size_t) index].get()
                                                                      : nullptr;
}

void DeviceManager::setWaveInputPairStereo (int pairIndex, bool stereo)
{
    // Negative indices and unchanged values are ignored; unset BigInteger bits read as false, so
    // any non-negative pair index works.
    if (pairIndex < 0 || stereoWaveInputPairs[pairIndex] == stereo)
        return;

    stereoWaveInputPairs.setBit (pairIndex, stereo);
    rebuildWaveInputsIfNeeded();
}

bool DeviceManager::isWaveInputChannelEnabled (int channelIndex) const
{
    // Channels whose bit was never set read as disabled.
    return channelIndex >= 0 && enabledWaveInputChannels[channelIndex];
}

void DeviceManager::setWaveInputChannelEnabled (int channelIndex, bool shouldBeEnabled)
{
    if (channelIndex < 0 || isWaveInputChannelEnabled (channelIndex) == shouldBeEnabled)
        return;

    enabledWaveInputChannels.setBit (channelIndex, shouldBeEnabled);
    sendChangeMessage();
}

//==============================================================================
int DeviceManager::getNumMidiInDevices()
{
    const juce::ScopedLock sl (midiDeviceLock);
    return (int) (physicalMidiInputs.size() + virtualMidiInputs.size());
}

MidiInputDevice* DeviceManager::getMidiInDevice (int index)
{
    const juce::ScopedLock sl (midiDeviceLock);
    // Physical inputs come first: with 3 physical and 2 virtual inputs, index 3 is virtual 0,
    // index 4 is virtual 1 and index 5 gives null.
    const auto numPhysical = (int) physicalMidiInputs.size();

    if (juce::isPositiveAndBelow (index, numPhysical))
        return physicalMidiInputs[(size_t) index].get();

    index -= numPhysical;

    if (juce::isPositiveAndBelow (index, (int) virtualMidiInputs.size()))
        return virtualMidiInputs[(size_t) index].get();

    return nullptr;
}

juce::Result DeviceManager::createVirtualMidiDevice (const juce::String& name)
{
    // A whitespace-only name counts as empty; duplicates are compared exactly, so names differing
    // only in case are both allowed.
    if (name.trim().isEmpty())
        return juce::Result::fail ("A virtual MIDI input needs a name");

    {
        const juce::ScopedLock sl (midiDeviceLock);

        for (auto& device : virtualMidiInputs)
            if (device->getName() == name)
                return juce::Result::fail ("A virtual MIDI input of that name already exists");

        virtualMidiInputs.push_back (std::make_unique<VirtualMidiInputDevice> (*this, name));
    }

    // The change message is sent after the lock is released.
    sendChangeMessage();
    return juce::Result::ok();
}

VirtualMidiInputDevice* DeviceManager::findVirtualMidiDevice (const juce::String& name) const
{
    const juce::ScopedLock sl (midiDeviceLock);

    for (auto& device : virtualMidiInputs)
        if (device->getName() == name)
            return device.get();

    return nullptr;
}

void DeviceManager::setMidiInputLister (MidiInputLister lister)
{
    midiInputLister = std::move (lister);
    rescanMidiInputDevices();
}

bool DeviceManager::rescanMidiInputDevices()
{
    // With no lister, the list is empty, so every physical input is retired.
    const auto available = midiInputLister != nullptr ? midiInputLister() : juce::Array<juce::MidiDeviceInfo>();
    bool changed = false;

    {
        const juce::ScopedLock sl (midiDeviceLock);
        std::vector<PhysicalMidiInputDevice*> previousOrder;
        std::vector<std::unique_ptr<PhysicalMidiInputDevice>> rebuilt;

        for (auto& old : physicalMidiInputs)
            previousOrder.push_back (old.get());

        for (auto& info : available)
        {
            std::unique_ptr<PhysicalMidiInputDevice> device;

            for (auto& old : physicalMidiInputs)
            {
                // A device is kept only when both identifier and name match; a renamed port gets a
                // new device.
                if (old != nullptr && old->getIdentifier() == info.identifier && old->getName() == info.name)
                {
                    device = std::move (old);
                    break;
                }
            }

            if (device == nullptr)
            {
                device = std::make_unique<PhysicalMidiInputDevice> (*this, info);
                changed = true;
            }

            rebuilt.push_back (std::move (device));
        }

        for (auto& old : physicalMidiInputs)
        {
            if (old != nullptr)
            {
                retiredDevices.push_back (std::move (old));
                changed = true;
            }
        }

        // With nothing added or removed, the rebuilt list holds the old devices in the lister's
        // order. Any position that differs from previousOrder still counts as a change, for
        // example ports A, B reported as B, A.
        for (size_t i = 0; i < rebuilt.size() && ! changed; ++i)
            changed = i >= previousOrder.size() || rebuilt[i].get() != previousOrder[i];

        physicalMidiInputs = std::move (rebuilt);
    }

    // Sent outside the lock.
    if (changed)
        sendChangeMessage();

    return changed;
}

void DeviceManager::forwardToVirtualMidiInputs (PhysicalMidiInputDevice& source, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (midiDeviceLock);

    // Each virtual input decides for itself whether to take the message.
    for (auto& device : virtualMidiInputs)
        device->handleMessageFromPhysicalDevice (source, message);
}

juce::Array<InputDevice*> DeviceManager::getAllInputDevices()
{
    juce::Array<InputDevice*> all;
    rebuildWaveInputsIfNeeded();

    for (auto& device : waveInputs)
        all.add (device.get());

    // MIDI inputs follow the wave inputs, physical then virtual, through the indexed getters.
    for (int i = 0; i < getNumMidiInDevices(); ++i)
        all.add (getMidiInDevice (i));

    return all;
}

//==============================================================================
void DeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The wave inputs are rebuilt before the rebroadcast, so listeners already see the inputs for
    // the new device.
    rebuildWaveInputsIfNeeded();
    sendChangeMessage();
}

void DeviceManager::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                      float* const* outputs, int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    // process clears the outputs and lets clients add into them; the test tone is then mixed on
    // top.
    clients.process (inputs, numInputs, outputs, numOutputs, numSamples);
    testTone.addTo (outputs, numOutputs, numSamples);
}

void DeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Runs when the device starts, with its new rate and block size, and also prepares clients
    // added while it was stopped.
    clients.prepareAll (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void DeviceManager::audioDeviceStopped()
{
    // Also called on the device's own thread when its server goes away; the loss watch looks at
    // the device on the message thread by itself.
    clients.releaseAll();
}

void DeviceManager::audioDeviceError (const juce::String&)
{
    // May come from the audio thread; the loss watch finds a device that stopped because of it.
}

void DeviceManager::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source == nullptr)
        return;

    PhysicalMidiInputDevice* target = nullptr;

    {
        const juce::ScopedLock sl (midiDeviceLock);

        // Matched by identifier only; the loop runs to the end, so the last match wins.
        for (auto& device : physicalMidiInputs)
            if (device->getIdentifier() == source->getIdentifier())
                target = device.get();
    }

    // Dispatched after the lock is released. Retired devices are kept alive, so this pointer stays
    // valid even if a rescan retires the device meanwhile.
    if (target != nullptr)
        target->handleIncomingMidiMessage (message);
}

} // namespace daw
