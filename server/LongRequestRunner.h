#pragma once

#include <zmq.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/** Serves one long request (a bounce, which renders the whole song, or a large clip or tempo
    insertion, whose content takes long to read) on a thread of its own, so that the responder
    goes on answering other clients meanwhile. Only the responder thread uses
    the socket: it starts the request here and later collects the reply with its envelope. */
class LongRequestRunner
{
public:
    struct Reply
    {
        std::vector<zmq::message_t> envelope;
        std::string text;
    };

    using Handler = std::function<std::string (const std::string& request)>;

    ~LongRequestRunner();

    /** Whether the request text is one that is served here: a bounce, which may take minutes, or
        an insertion of at least largeRequestBytes. */
    static bool isLongRequest (const std::string& request);

    static constexpr std::size_t largeRequestBytes = 64 * 1024;

    /** True from start() until the reply has been taken. */
    bool isBusy() const noexcept      { return busy; }

    /** The request text is moved to the thread: it may be tens of megabytes. */
    void start (std::vector<zmq::message_t> envelope, std::string request, Handler handler);

    /** The reply once the request has been served; the runner is free again afterwards. */
    std::optional<Reply> takeReply();

    /** Waits until the request being served (if any) has been answered. */
    void waitUntilServed();

private:
    std::thread worker;
    std::mutex lock;
    std::optional<Reply> finished;
    std::vector<zmq::message_t> pendingEnvelope;
    bool busy = false;
};
