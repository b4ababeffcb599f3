/*
 * A non-blocking TCP connection served by one I/O thread. Connect starts Run, which tries the
 * host's addresses, reports the outcome and then stays in Loop, polling the socket and an eventfd
 * through which other calls wake it. Send writes directly when it can and leaves the rest to Loop;
 * Recv reads directly and records end or error for Loop to turn into OnClose. The mutex guards the
 * state they share and is released before a sink is called, so handlers can call back into the
 * socket.
 */
#include "platform/net/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace corvane {

TcpSocket::TcpSocket() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TcpSocket::~TcpSocket() {
    if (fd_ >= 0) close(fd_);
    if (wakeFd_ >= 0) close(wakeFd_);
}

void TcpSocket::Destroy() {
    {
        std::lock_guard lock(mutex_);
        // Later events find no sink. One already running holds the pointer it fetched earlier,
        // which is why the join below is needed.
        sink_ = nullptr;
    }
    stopping_ = true;
    Wake();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            // Called from one of our own events: the thread frees the object on its way out.
            thread_.detach();
            // Run reads this on the same thread once the handler has returned, so the object
            // outlives the event that destroyed it.
            selfDelete_ = true;
            return;
        }
        thread_.join();
    }
    FlushAndDelete();
}

void TcpSocket::FlushAndDelete() {
    {
        // One last attempt at what is still queued (a leave message sent just before).
        std::lock_guard lock(mutex_);
        // FlushLocked stops when the system takes no more, so this doesn't wait for a slow peer.
        if (fd_ >= 0 && !closed_) FlushLocked();
    }
    delete this;
}

void TcpSocket::SetSink(SocketSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

SocketSink* TcpSocket::Sink() {
    std::lock_guard lock(mutex_);
    return stopping_ ? nullptr : sink_;
}

// The eventfd keeps its count until it is read, so a wake-up sent before the thread reaches poll
// is not lost.
void TcpSocket::Wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

bool TcpSocket::Connect(int port, const char* host) {
    std::lock_guard lock(mutex_);
    if (connectStarted_ || stopping_) return false;
    connectStarted_ = true;
    thread_ = std::thread(&TcpSocket::Run, this, port, std::string(host ? host : ""));
    return true;
}

// Returns 0 or an errno value. Addresses are tried in the resolver's order, each with its own
// time-out, and the last failure is the one reported.
int TcpSocket::ConnectTo(int port, const std::string& host) {
    if (port <= 0 || port > 65535 || host.empty()) return EINVAL;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list)
        return EHOSTUNREACH;
    int result = ECONNREFUSED;
    for (addrinfo* a = list; a && !stopping_; a = a->ai_next) {
        const int s =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            result = errno;
            continue;
        }
        int err = 0;
        if (connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd fds[2] = {{s, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
                const int n = poll(fds, 2, kConnectTimeoutMs);
                if (n == 0) {
                    err = ETIMEDOUT;
                } else if (n < 0) {
                    err = errno;
                } else if (fds[1].revents) {
                    err = ECANCELED;  // destroyed while connecting
                } else {
                    socklen_t len = sizeof err;
                    // Writable only means that the attempt has ended; SO_ERROR holds how it ended,
                    // 0 for success.
                    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                }
            }
        }
        if (err == 0) {
            const int on = 1;
            // Sends small packets at once instead of holding them back to be joined with later
            // ones.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Once fd_ is set, Send and Recv work, so they are usable inside OnConnect.
            std::lock_guard lock(mutex_);
            fd_ = s;
            result = 0;
            break;
        }
        close(s);
        result = err;
    }
    freeaddrinfo(list);
    return result;
}

void TcpSocket::Run(int port, std::string host) {
    const int error = ConnectTo(port, host);
    if (!stopping_) {
        if (SocketSink* sink = Sink()) sink->OnConnect(this, error);
        if (error == 0 && !stopping_) Loop();
    }
    // Must stay the last step, as it frees the object.
    if (selfDelete_) FlushAndDelete();
}

// The caller holds the mutex. True means that the queue is empty or the system's buffer is full
// for now; false means that the connection failed and error_ says why.
bool TcpSocket::FlushLocked() {
    while (pendingOffset_ < pending_.size()) {
        const ssize_t n = send(fd_, pending_.data() + pendingOffset_,
                               pending_.size() - pendingOffset_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        pendingOffset_ += static_cast<std::size_t>(n);
    }
    pending_.clear();
    pendingOffset_ = 0;
    return true;
}

void TcpSocket::Loop() {
    bool received = false;
    for (;;) {
        pollfd fds[2] = {{-1, 0, 0}, {wakeFd_, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            if (error_ != 0) break;
            fds[0].fd = fd_;
            // POLLIN is left out while the sink is paused, and POLLOUT while nothing is queued;
            // otherwise poll would return at once, over and over.
            fds[0].events =
                static_cast<short>((readPaused_ ? 0 : POLLIN) | (pending_.empty() ? 0 : POLLOUT));
        }
        // Right after data the next often follows within microseconds (the peer's answer to
        // ours): look a little while before sleeping, which saves the wake-up.
        if (received) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (poll(fds, 2, 0) == 0 && std::chrono::steady_clock::now() < until) {
            }
            received = false;
        }
        // Readiness seen by the short look above is reported again here, because poll describes
        // the current state and consumes nothing.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::lock_guard lock(mutex_);
            error_ = errno;
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        }
        // A destroyed socket ends without OnClose.
        if (stopping_) return;
        const short ev = fds[0].revents;
        if (ev & POLLOUT) {
            std::lock_guard lock(mutex_);
            if (!FlushLocked()) break;
        }
        bool paused;
        {
            std::lock_guard lock(mutex_);
            paused = readPaused_;
        }
        // Hang-ups and errors also go to the sink, since its Recv first gets the remaining bytes
        // and then finds the end.
        if (!paused && (ev & (POLLIN | POLLHUP | POLLERR))) {
            {
                std::lock_guard lock(mutex_);
                tookData_ = false;
            }
            if (SocketSink* sink = Sink()) sink->OnReceive(this);
            if (stopping_) return;
            std::lock_guard lock(mutex_);
            if (eof_ || error_ != 0) break;
            // A sink that took nothing is not called again until it asks with room.
            if (!tookData_) readPaused_ = true;
            received = tookData_;
        } else if (paused && (ev & (POLLHUP | POLLERR))) {
            // A paused sink makes no Recv that could find the end, so the error is taken from the
            // socket; a plain hang-up gives 0.
            std::lock_guard lock(mutex_);
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            error_ = err;
            eof_ = true;
            break;
        }
    }
    int error;
    {
        std::lock_guard lock(mutex_);
        // Set before OnClose, so a Send or Recv from that handler returns -1.
        closed_ = true;
        error = error_;
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    if (SocketSink* sink = Sink()) sink->OnClose(this, error);
}

int TcpSocket::Send(const void* buffer, int length, int flags) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || closed_ || error_ != 0 || stopping_) return -1;
    if (length <= 0) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::size_t total = static_cast<std::size_t>(length);
    // Counts only unsent bytes. On overflow the woken Loop sees error_ and reports ENOBUFS through
    // OnClose.
    if (pending_.size() - pendingOffset_ + total > kMaxPending) {
        // The peer has stopped reading: nothing of this packet goes out, and the connection
        // ends rather than losing packets silently.
        error_ = ENOBUFS;
        Wake();
        return -1;
    }
    std::size_t sent = 0;
    // With bytes still queued, a direct send would overtake them, so new data joins the queue
    // instead.
    if (pending_.empty()) {
        while (sent < total) {
            const ssize_t n = send(fd_, bytes + sent, total - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                error_ = errno;
                Wake();
                return -1;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    if (sent < total) {
        // If the system takes 600 of 1000 bytes, the other 400 are queued and the call still
        // returns 1000.
        pending_.insert(pending_.end(), bytes + sent, bytes + total);
        Wake();
    }
    return length;
}

int TcpSocket::Recv(void* buffer, int length, int flags) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || closed_) return -1;
    if (length <= 0) return 0;
    // Set before reading, so a call that finds no data still counts as asking and keeps the sink
    // from being paused.
    tookData_ = true;
    if (readPaused_) {
        readPaused_ = false;
        // Loop may be asleep in a poll without POLLIN; the wake-up makes it build its event set
        // again.
        Wake();
    }
    const ssize_t n = recv(fd_, buffer, static_cast<std::size_t>(length), MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) {
        eof_ = true;
        return 0;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) error_ = errno;
    return -1;
}

}  // namespace corvane
