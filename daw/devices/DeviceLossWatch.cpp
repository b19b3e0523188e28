#include "daw/devices/DeviceLossWatch.h"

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

void DeviceLossWatch::deviceStopped()
{
    stopSeen.store (true);
}

void DeviceLossWatch::forget()
{
    if (! waiting)
        return;

    juce::Logger::writeToLog ("Audio device recovery: given up, a new setup was chosen");
    waiting = false;
    startTimer (checkIntervalMs);
}

void DeviceLossWatch::checkForLoss()
{
    if (stopSeen.exchange (false))
        checkNow();
}

void DeviceLossWatch::checkNow()
{
    if (waiting)
        return;

    auto* device = manager.getCurrentAudioDevice();

    // The manager stops and restarts devices on this thread, so by now a device it stopped on
    // purpose is either gone (closed) or playing again (reopened). A device without channels is
    // never started, so it cannot have been lost either.
    if (device == nullptr || device->isPlaying() || ! hasChannels (manager.getAudioDeviceSetup()))
        return;

    lostType = manager.getCurrentAudioDeviceType();
    lostSetup = manager.getAudioDeviceSetup();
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

void DeviceLossWatch::timerCallback()
{
    if (! waiting)
    {
        checkForLoss();
        return;
    }

    if (tryToReopen())
    {
        startTimer (checkIntervalMs);
        stopSeen.store (false);   // the reopen itself stopped the closed device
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
