/*
 * Serves canned HTTP answers from one background thread, one connection at a time. The constructor
 * binds and listens before it starts the thread, so a client can connect as soon as the object
 * exists. The thread reads a request, counts it, and either answers and closes or keeps the socket
 * for the destructor to close.
 */
#include "tests/platform/html/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace htmltest {

LoopbackServer::LoopbackServer(Handler handler, bool silent)
    : handler_(std::move(handler)), silent_(silent) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below. If setup
    // fails, port_ stays 0 and no thread starts.
    addr.sin_port = 0;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 8) != 0)
        return;
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread(&LoopbackServer::Run, this);
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    // The join comes before the closes because Run still uses listener_ and adds to held_.
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    if (listener_ >= 0) close(listener_);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::Response(const std::string& status, const std::string& type,
                                     const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

void LoopbackServer::Run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop request goes unnoticed while no client
        // connects.
        if (poll(&p, 1, 20) <= 0) continue;
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string request;
        char buf[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (request.find("\r\n\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < end && !stop_) {
            pollfd r{fd, POLLIN, 0};
            if (poll(&r, 1, 20) <= 0) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Counting before the answer means a client that has its response also finds itself in
        // Requests().
        ++requests_;
        if (silent_) {
            held_.push_back(fd);
            continue;
        }
        const std::string answer = handler_ ? handler_(request) : std::string();
        std::size_t sent = 0;
        while (sent < answer.size()) {
            // write may take only part of the answer, so the loop goes on from what was sent.
            const ssize_t n = write(fd, answer.data() + sent, answer.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        close(fd);
    }
}

}  // namespace htmltest
