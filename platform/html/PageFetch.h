// One web page fetched in the background: http and https only (redirects included), with a
// time-out and a size limit, on a thread of its own so the caller's frame loop never waits.
// Destroying the fetch cancels it at once.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace html {

struct FetchResult {
    bool ok = false;  // a complete 2xx answer
    long status = 0;
    std::string body;
    std::string contentType;
    std::string finalUrl;
    std::string error;
};

class PageFetch {
public:
    // `done` runs on the fetch's thread once the answer (or the failure) is there; it is not
    // called when the fetch is cancelled.
    PageFetch(std::string url, int timeoutMs, std::size_t maxBytes, std::function<void()> done);
    ~PageFetch();
    PageFetch(const PageFetch&) = delete;
    PageFetch& operator=(const PageFetch&) = delete;

    bool Finished() const { return finished_; }
    // The result once Finished.
    FetchResult Take();

private:
    void Run(std::string url, int timeoutMs, std::size_t maxBytes, std::function<void()> done);

    std::mutex mutex_;
    void* multi_ = nullptr;  // the transfer's CURLM, for waking it on cancel
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    FetchResult result_;
    std::thread thread_;
};

}  // namespace html
