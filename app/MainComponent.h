#pragma once

#include "engine/Tembrel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <zmq.hpp>

#include <memory>
#include <string>

class ResponderThread;

/** The main window's content and the concrete engine facade. It owns the ZeroMQ context, the
    publish socket on which every notification goes out, and the responder thread that serves
    requests, and overrides the facade's window and publishing operations. */
class MainComponent : public juce::Component,
                      public Tembrel
{
public:
    static constexpr int publishPort = 5561;
    static constexpr int requestPort = 5562;

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    void publishRequest (const RequestValue& request) override;
    void quitApplication() override;
    void bringWindowToFront() override;
    void hideWindow() override;

    /** Sends one notification; safe from any thread. The text is built before the lock is taken. */
    bool publishText (const std::string& text, bool dontBlock = false);

private:
    void quitWithBindFailure();

    zmq::context_t zmqContext;
    zmq::socket_t publishSocket;
    std::unique_ptr<ResponderThread> responder;
    juce::CriticalSection publishLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
