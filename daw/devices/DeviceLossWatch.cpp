#include "daw/devices/DeviceLossWatch.h"
#include "daw/devices/GuardedJackDeviceType.h"

namespace daw
{

namespace
{
    bool hasChannels (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
    {
        return ! (setup.inputChannels.isZero() && setup.outputChannels.isZero());
    }

    juce::AudioIODeviceType* findType (juce::AudioDeviceManager& manager, const juce::String& name)
    {
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName() == name)
                return type;

        return nullptr;
    }
}

DeviceLossWatch::DeviceLossWatch (juce::AudioDeviceManager& m) : manager (m)
{
    startTimer (checkIntervalMs);
}

DeviceLossWatch::~DeviceLossWatch()
{
    stopTimer();
}

void DeviceLossWatch::forget()
{
    if (! waiting)
        return;

    juce::Logger::writeToLog ("Audio device recovery: given up, a new setup was chosen");
    waiting = false;
    startTimer (checkIntervalMs);
}

void DeviceLossWatch::checkNow()
{
    if (waiting)
        return;

    auto* device = manager.getCurrentAudioDevice();
    const auto setup = manager.getAudioDeviceSetup();

    if (device == nullptr || ! stoppedByItself (*device, setup))
        return;

    lostType = manager.getCurrentAudioDeviceType();
    lostSetup = setup;

    if (! hasChannels (setup))
        lostSetup.useDefaultInputChannels = lostSetup.useDefaultOutputChannels = true;

    waiting = true;
    retryMs = firstRetryMs;

    juce::Logger::writeToLog ("Audio device " + device->getName() + " (" + lostType
                              + ") stopped by itself; reopening it when it is back");

    // The dead device goes now, so nothing mistakes it for an open one while it is waited for.
    manager.closeAudioDevice();

    if (onLost != nullptr)
        onLost();

    startTimer (retryMs);
}

bool DeviceLossWatch::stoppedByItself (juce::AudioIODevice& device, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    // A JACK device knows whether its server shut it down, whatever its setup shows by now.
    if (auto* jack = dynamic_cast<GuardedJackDevice*> (&device))
        return jack->wasShutDownByServer();

    // The manager stops and restarts devices on this thread, so by now a device it stopped on
    // purpose is either gone (closed) or playing again (reopened). A device without channels is
    // never started, so it cannot have been lost either.
    return ! device.isPlaying() && hasChannels (setup);
}

void DeviceLossWatch::timerCallback()
{
    if (! waiting)
    {
        checkNow();
        return;
    }

    if (tryToReopen())
    {
        startTimer (checkIntervalMs);
        waiting = false;
        juce::Logger::writeToLog ("Audio device recovery: " + lostType + " device reopened");

        if (onRestored != nullptr)
            onRestored();

        return;
    }

    if (! waiting)
        return;

    retryMs = juce::jmin (retryMs * 2, longestRetryMs);
    startTimer (retryMs);
}

bool DeviceLossWatch::tryToReopen()
{
    if (manager.getCurrentAudioDeviceType() != lostType)
    {
        forget();
        return false;
    }

    auto* type = findType (manager, lostType);

    if (type == nullptr)
        return false;

    type->scanForDevices();

    for (const auto isInput : { false, true })
    {
        const auto& name = isInput ? lostSetup.inputDeviceName : lostSetup.outputDeviceName;

        if (name.isNotEmpty() && ! type->getDeviceNames (isInput).contains (name))
            return false;
    }

    const auto error = manager.setAudioDeviceSetup (lostSetup, true);
    auto* device = manager.getCurrentAudioDevice();

    if (error.isEmpty() && device != nullptr && device->isPlaying())
        return true;

    manager.closeAudioDevice();
    return false;
}

} // namespace daw
