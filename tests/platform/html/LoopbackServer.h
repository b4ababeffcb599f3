// A tiny HTTP server on 127.0.0.1 for the tests: each connection's request is read up to
// its blank line and answered with what the handler returns (a whole response), or, for a
// silent server, never answered and held open until the server ends.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace htmltest {

class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackServer(Handler handler, bool silent = false);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    int Requests() const { return requests_; }

    // A response with the given status line, content type and body.
    static std::string Response(const std::string& status, const std::string& type,
                                const std::string& body);

private:
    void Run();

    Handler handler_;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace htmltest
