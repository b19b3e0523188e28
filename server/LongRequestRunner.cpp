#include "server/LongRequestRunner.h"
#include "server/request/RequestFrame.h"
#include "protocol/RequestValue.h"

#include <juce_core/juce_core.h>

LongRequestRunner::~LongRequestRunner()
{
    waitUntilServed();
}

bool LongRequestRunner::isLongRequest (const std::string& request)
{
    const auto command = peekCommandName (request);

    if (command == "bounce")
        return true;

    // Reading what these carry (a MIDI file, a clip state, a tempo sequence) costs time in
    // proportion to its size, and their engine work waits for the message thread like any
    // other request's, so they may run beside the requests served meanwhile.
    return request.size() >= largeRequestBytes
            && (command == "insertSongClip" || command == "insertListenerClip" || command == "setSongTempo");
}

void LongRequestRunner::start (std::vector<zmq::message_t> envelope, std::string request, Handler handler)
{
    waitUntilServed();
    juce::Logger::writeToLog ("LongRequestRunner: serving a request of " + juce::String ((juce::int64) request.size())
                              + " bytes on a thread of its own");
    busy = true;
    pendingEnvelope = std::move (envelope);

    worker = std::thread ([this, request = std::move (request), handler = std::move (handler)]
    {
        auto text = handler (request);
        const std::lock_guard<std::mutex> sl (lock);
        finished = Reply { std::move (pendingEnvelope), std::move (text) };
    });
}

std::optional<LongRequestRunner::Reply> LongRequestRunner::takeReply()
{
    std::optional<Reply> reply;

    {
        const std::lock_guard<std::mutex> sl (lock);
        reply.swap (finished);
    }

    if (reply.has_value())
    {
        if (worker.joinable())
            worker.join();

        busy = false;
    }

    return reply;
}

void LongRequestRunner::waitUntilServed()
{
    if (worker.joinable())
        worker.join();
}
