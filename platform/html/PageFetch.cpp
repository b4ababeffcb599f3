/*
 * Runs one HTTP transfer on its own thread through curl's multi interface, whose waits another
 * thread can end early. The constructor starts Run, which drives the transfer into a local result,
 * stores that result under the mutex, then sets the finished flag and calls the callback. The
 * destructor sets the cancel flag, wakes the transfer and joins the thread, so it returns only
 * after Run has ended.
 */
#include "platform/html/PageFetch.h"

#include "platform/html/Curl.h"

namespace html {
namespace {

// Lives on Run's stack for the length of the transfer. tooLarge tells a stop at the size limit
// from other failures, since curl reports both as an error code.
struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
};

// curl hands over the body in pieces. The limit is inclusive: with maxBytes 100 and 90 bytes held,
// a piece of 10 is taken and one of 11 ends the transfer.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->body->size() + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

}  // namespace

PageFetch::PageFetch(std::string url, int timeoutMs, std::size_t maxBytes,
                     std::function<void()> done) {
    thread_ =
        std::thread(&PageFetch::Run, this, std::move(url), timeoutMs, maxBytes, std::move(done));
}

PageFetch::~PageFetch() {
    // Set before the wake-up, so the woken loop sees it. If multi_ is still null, Run meets the
    // flag at its first loop test.
    cancelled_ = true;
    {
        std::lock_guard lock(mutex_);
        if (multi_) Curl()->multiWakeup(static_cast<CURLM*>(multi_));
    }
    if (thread_.joinable()) thread_.join();
}

FetchResult PageFetch::Take() {
    std::lock_guard lock(mutex_);
    // Moves the result out, so it can be taken only once.
    return std::move(result_);
}

void PageFetch::Run(std::string url, int timeoutMs, std::size_t maxBytes,
                    std::function<void()> done) {
    FetchResult result;
    // The library is loaded here, off the caller's thread.
    std::string missing;
    const CurlApi* curl = Curl(&missing);
    CURLM* multi = curl ? curl->multiInit() : nullptr;
    if (multi) {
        std::lock_guard lock(mutex_);
        multi_ = multi;  // from now on a cancel wakes the transfer
    }
    CURL* easy = multi ? curl->easyInit() : nullptr;
    if (!easy) {
        result.error = curl ? "no transfer" : "no transfer: " + missing;
    } else {
        Sink sink{&result.body, maxBytes};
        curl->easySetopt(easy, CURLOPT_URL, url.c_str());
        curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl->easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Write);
        curl->easySetopt(easy, CURLOPT_WRITEDATA, &sink);
        curl->multiAddHandle(multi, easy);
        int running = 1;
        CURLcode code = CURLE_OK;
        bool gotCode = false;
        // A pass advances the transfer, collects its final code, then sleeps until there is
        // activity, a wake-up or one second has gone by.
        while (!cancelled_) {
            if (curl->multiPerform(multi, &running) != CURLM_OK) break;
            int left = 0;
            while (CURLMsg* msg = curl->multiInfoRead(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    code = msg->data.result;
                    gotCode = true;
                }
            }
            if (!running) break;
            curl->multiPoll(multi, nullptr, 0, 1000, nullptr);
        }
        if (gotCode && code == CURLE_OK) {
            curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
            result.ok = result.status >= 200 && result.status < 300;
            if (!result.ok) result.error = "status " + std::to_string(result.status);
        } else {
            result.error = sink.tooLarge ? "page too large"
                           : gotCode     ? curl->easyStrerror(code)
                                         : "cancelled";
        }
        const char* type = nullptr;
        if (curl->easyGetinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            result.contentType = type;
        const char* final = nullptr;
        if (curl->easyGetinfo(easy, CURLINFO_EFFECTIVE_URL, &final) == CURLE_OK && final)
            result.finalUrl = final;
        // A partial body or an error page is dropped; status, type and address stay.
        if (!result.ok) result.body.clear();
        curl->multiRemoveHandle(multi, easy);
        curl->easyCleanup(easy);
    }
    if (multi) {
        {
            // Cleared under the lock before the cleanup, so the destructor can't wake a handle
            // that is already freed.
            std::lock_guard lock(mutex_);
            multi_ = nullptr;
        }
        curl->multiCleanup(multi);
    }
    if (cancelled_) return;
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    // Set after the result is stored, so a caller that sees Finished finds it complete.
    finished_ = true;
    if (done) done();
}

}  // namespace html
