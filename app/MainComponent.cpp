#include "app/MainComponent.h"
#include "app/TembrelUIBehaviour.h"
#include "engine/AudioSettingsDialog.h"
#include "engine/MessageThreadCall.h"
#include "protocol/Notifications.h"
#include "protocol/RequestValueText.h"
#include "server/BindFailure.h"
#include "server/ResponderThread.h"


MainComponent::MainComponent()
    : PublishEndpoint (publishPort, std::chrono::milliseconds (250)),
      Tembrel (new TembrelUIBehaviour()),
      responder (std::make_unique<ResponderThread> (zmqContext, requestPort))
{
    keyboardState.addListener (this);
    addChildren();
    setSize (800, 400);

    try
    {
        // Subscribers that were waiting for the port get 250 ms from the bind to connect before
        // "started"; the engine was built meanwhile.
        waitUntilSettled();
        responder->setHandler (this);
    }
    catch (...)
    {
        quitAfterBindFailure (juce::String::formatted ("Could not bind to port %d", publishPort));
        return;
    }

    responder->startThread();
    publishText (startedNotification());
    playbackContextChanged();
}

MainComponent::~MainComponent()
{
    publishText (quittingNotification());

    // A request may be waiting for the message thread, whose loop has already stopped: release
    // it, so that the responder thread answers it and can be joined. The responder goes before
    // the publish socket and the facade, which a request still being served may use.
    MessageThreadCaller::getInstance().beginShutdown();
    responder.reset();

    // MIDI devices call in on their own thread and would publish on a socket about to close;
    // once removed, no such call is running.
    getAudioDeviceManager().removeMidiInputDeviceCallback ({}, this);
}

bool MainComponent::publishText (const std::string& text, bool dontBlock)
{
    const juce::ScopedLock sl (publishLock);

    try
    {
        auto sent = publishSocket.send (zmq::buffer (text), dontBlock ? zmq::send_flags::dontwait
                                                                      : zmq::send_flags::none);
        return sent.has_value();
    }
    catch (const zmq::error_t&)
    {
        return false;
    }
}

//==============================================================================
void MainComponent::publishRequest (const RequestValue& request)
{
    publishText (valueToJson (request));
}

void MainComponent::quitApplication()
{
    callOnMessageThread ([] { juce::JUCEApplicationBase::quit(); });
}

void MainComponent::bringWindowToFront()
{
    callOnMessageThread ([this]
    {
        if (auto* window = getTopLevelComponent())
        {
            window->setVisible (true);
            window->toFront (false);
        }
    });
}

void MainComponent::showSettings()
{
    callOnMessageThread ([this] { showAudioSettingsDialog (getEngine()); });
}

void MainComponent::hideWindow()
{
    callOnMessageThread ([this]
    {
        if (auto* window = getTopLevelComponent())
            window->setVisible (false);
    });
}
