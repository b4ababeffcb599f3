#include "platform/html/PageFetch.h"

#include <curl/curl.h>

namespace html {
namespace {

struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
};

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

void GlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace

PageFetch::PageFetch(std::string url, int timeoutMs, std::size_t maxBytes,
                     std::function<void()> done) {
    GlobalInit();
    multi_ = curl_multi_init();
    thread_ =
        std::thread(&PageFetch::Run, this, std::move(url), timeoutMs, maxBytes, std::move(done));
}

PageFetch::~PageFetch() {
    cancelled_ = true;
    {
        std::lock_guard lock(mutex_);
        if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    if (thread_.joinable()) thread_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

FetchResult PageFetch::Take() {
    std::lock_guard lock(mutex_);
    return std::move(result_);
}

void PageFetch::Run(std::string url, int timeoutMs, std::size_t maxBytes,
                    std::function<void()> done) {
    FetchResult result;
    auto* multi = static_cast<CURLM*>(multi_);
    CURL* easy = multi ? curl_easy_init() : nullptr;
    if (!easy) {
        result.error = "no transfer";
    } else {
        Sink sink{&result.body, maxBytes};
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        CURLcode code = CURLE_OK;
        bool gotCode = false;
        while (!cancelled_) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    code = msg->data.result;
                    gotCode = true;
                }
            }
            if (!running) break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        if (gotCode && code == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
            result.ok = result.status >= 200 && result.status < 300;
            if (!result.ok) result.error = "status " + std::to_string(result.status);
        } else {
            result.error = sink.tooLarge ? "page too large"
                           : gotCode     ? curl_easy_strerror(code)
                                         : "cancelled";
        }
        const char* type = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            result.contentType = type;
        const char* final = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &final) == CURLE_OK && final)
            result.finalUrl = final;
        if (!result.ok) result.body.clear();
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    if (cancelled_) return;
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    finished_ = true;
    if (done) done();
}

}  // namespace html
