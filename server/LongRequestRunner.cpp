#include "server/LongRequestRunner.h"
#include "server/request/RequestFrame.h"
#include "protocol/RequestValue.h"

LongRequestRunner::~LongRequestRunner()
{
    waitUntilServed();
}

bool LongRequestRunner::isLongRequest (const std::string& request)
{
    // Most requests are not, and say so without being parsed twice.
    if (request.find ("bounce") == std::string::npos)
        return false;

    bool isBounce = false;
    handleRequestText (request, [&isBounce] (const RequestValue&, const RequestValue& cmd)
    {
        isBounce = equalsString (cmd, "bounce");
        return std::string();
    });

    return isBounce;
}

void LongRequestRunner::start (std::vector<zmq::message_t> envelope, const std::string& request, Handler handler)
{
    waitUntilServed();
    busy = true;
    pendingEnvelope = std::move (envelope);

    worker = std::thread ([this, request, handler = std::move (handler)]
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
