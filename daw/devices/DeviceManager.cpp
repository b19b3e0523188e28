#include "daw/devices/DeviceManager.h"

namespace daw
{

DeviceManager::DeviceManager (Engine& e)
    : engine (e)
{
}

DeviceManager::~DeviceManager()
{
    deviceManager.closeAudioDevice();
}

void DeviceManager::addAudioCallbackClient (AudioCallbackClient*)
{
}

void DeviceManager::removeAudioCallbackClient (AudioCallbackClient*)
{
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

} // namespace daw
