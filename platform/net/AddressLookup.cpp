/*
 * Turns a host and port into socket addresses and posts the answer to the event loop. The
 * constructor first tries the host as a numeric address, which needs no waiting; if it is a name,
 * a worker thread asks the system resolver. Both ways end in Pending::deliver, and the shared
 * Pending outlives the lookup for as long as a worker or a posted task needs it.
 */
#include "platform/net/AddressLookup.h"

#include <netdb.h>

#include <cstring>
#include <thread>

#include "platform/core/EventLoop.h"

namespace platform {

namespace {

struct Result {
    std::vector<SocketAddress> addresses;
    std::string error;
    bool needsResolver = false;
};

Result resolve(const std::string& host, int port, bool numericOnly) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo would list an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    Result result;
    if (code != 0) {
        // In the numeric pass EAI_NONAME just means the host is no numeric address, such as
        // "localhost"; other errors are final and are delivered.
        result.needsResolver = numericOnly && code == EAI_NONAME;
        result.error = "cannot find host " + host + ": " + ::gai_strerror(code);
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) result.error = "cannot find host " + host;
    return result;
}

}  // namespace

struct AddressLookup::Pending {
    bool cancelled = false;  // loop thread only
    Done done;

    static void deliver(const std::shared_ptr<Pending>& pending, Result result) {
        // The result sits behind a shared_ptr so that the lambda, whose captures are const, can
        // still move its contents out.
        EventLoop::get().post([pending, shared = std::make_shared<Result>(std::move(result))] {
            if (pending->cancelled) return;
            // Moved out first: the callback may destroy the lookup that holds it.
            Done done = std::move(pending->done);
            done(std::move(shared->addresses), std::move(shared->error));
        });
    }
};

AddressLookup::AddressLookup(const std::string& host, int port, Done done) : pending_(std::make_shared<Pending>()) {
    pending_->done = std::move(done);
    Result numeric = resolve(host, port, true);
    if (!numeric.needsResolver) {
        Pending::deliver(pending_, std::move(numeric));
        return;
    }
    // Detached: a slow resolver must not hold up whoever drops the lookup; its late
    // result finds the lookup cancelled and is dropped.
    std::thread([pending = pending_, host, port] { Pending::deliver(pending, resolve(host, port, false)); }).detach();
}

AddressLookup::~AddressLookup() {
    pending_->cancelled = true;
    // Frees what the callback captured now, not when a slow resolver returns.
    pending_->done = nullptr;
}

}  // namespace platform
