#include "daw/model/Edit.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/TransportControl.h"

// The edit's live-playback members live here, beside the transport they reach.
namespace daw
{

void Edit::TransportDeleter::operator() (TransportControl* t) const
{
    delete t;
}

TransportControl& Edit::getTransport() const
{
    // Made on first use, on the message thread, so that an edit built only for rendering or
    // examining never starts timers or listeners it does not need.
    if (transportControl == nullptr)
        transportControl.reset (new TransportControl (const_cast<Edit&> (*this)));

    return *transportControl;
}

EditPlaybackContext* Edit::getCurrentPlaybackContext() const
{
    return transportControl != nullptr ? transportControl->getCurrentPlaybackContext() : nullptr;
}

InputDeviceInstance* Edit::getCurrentInstanceForInputDevice (InputDevice* device) const
{
    if (auto* context = getCurrentPlaybackContext())
        return context->getInputFor (device);

    return nullptr;
}

juce::Array<InputDeviceInstance*> Edit::getAllInputDevices() const
{
    if (auto* context = getCurrentPlaybackContext())
        return context->getAllInputs();

    return {};
}

void Edit::restartPlayback()
{
    if (auto* context = getCurrentPlaybackContext())
        context->allocateRenderer (true);
}

} // namespace daw
