#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lumetta::voice {

// One signalling socket to the forwarding unit. Handlers run on the session's executor; after
// close() none runs any more.
class SignalTransport {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(std::string bytes)> message;
        // The socket ended or never opened: the reason as a text ("HTTP 503", the socket's error).
        std::function<void(std::string reason)> closed;
    };

    virtual ~SignalTransport() = default;
    virtual void open(std::string const& unit_url, std::string const& query, Handlers handlers) = 0;
    virtual void send(std::string bytes) = 0;
    virtual void close() = 0;
};

using TransportFactory = std::function<std::unique_ptr<SignalTransport>()>;

}  // namespace lumetta::voice
