#include "ConnectionServer.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace update_server {

ConnectionServer::ConnectionServer(ConnectionLimits limits, SSL_CTX* tls) : limits_(limits), tls_(tls) {
    // One listener per port: a second server on the same port must fail to start rather
    // than take half of the requests.
    set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The service answers GET requests only; any body is read and dropped.
    set_payload_max_length(64 * 1024);
    // What the Keep-Alive header of a response tells the client.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveIdle).count()));
    set_keep_alive_max_count(limits_.requestsPerConnection);
}

void ConnectionServer::widenBacklog() {
    // listen() again on a listening socket only changes the length of its queue.
    ::listen(svr_sock_, SOMAXCONN);
}

void ConnectionServer::closeConnections() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (const int socket : open_) ::shutdown(socket, SHUT_RDWR);
}

bool ConnectionServer::open(int socket) {
    std::lock_guard lock(mutex_);
    if (closing_) return false;
    open_.insert(socket);
    return true;
}

void ConnectionServer::closed(int socket) {
    std::lock_guard lock(mutex_);
    open_.erase(socket);
}

bool ConnectionServer::process_and_close_socket(socket_t socket) {
    // A client that hangs up mid-response must give a failed write, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    if (!open(socket)) {
        ::close(socket);
        return false;
    }
    bool served = true;
    {
        ConnectionStream stream(socket, tls_, limits_.writeTimeout);
        stream.setReadDeadline(ConnectionStream::Clock::now() + limits_.requestTimeout);
        served = stream.handshake();
        for (std::size_t count = 0; served && count < limits_.requestsPerConnection; ++count) {
            if (count > 0 && !stream.waitForRequest(limits_.keepAliveIdle)) break;
            if (count > 0) stream.setReadDeadline(ConnectionStream::Clock::now() + limits_.requestTimeout);
            const bool last = count + 1 == limits_.requestsPerConnection || !is_running();
            bool connectionClosed = false;
            served = process_request(stream, last, connectionClosed, [&](httplib::Request& request) {
                stream.get_remote_ip_and_port(request.remote_addr, request.remote_port);
                stream.get_local_ip_and_port(request.local_addr, request.local_port);
            });
            // A request that did not arrive in time has been answered 400; its client gets
            // no more time.
            if (connectionClosed || stream.late()) break;
        }
        closed(socket);  // before the stream closes the socket, so that its number is not reused meanwhile
    }
    return served;
}

}  // namespace update_server
