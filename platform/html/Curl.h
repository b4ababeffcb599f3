// libcurl's entry points, from the library loaded when the first page is fetched: it and
// the TLS, name and authentication libraries it brings take about 10 ms to map and set up,
// which the program's start should not pay for a page it shows later, if at all.
#pragma once

#include <curl/curl.h>

#include <string>

namespace html {

// The entry points used, as (field, function).
#define CURL_ENTRIES(X)                            \
    X(globalInit, curl_global_init)                \
    X(easyInit, curl_easy_init)                    \
    X(easySetopt, curl_easy_setopt)                \
    X(easyGetinfo, curl_easy_getinfo)              \
    X(easyStrerror, curl_easy_strerror)            \
    X(easyCleanup, curl_easy_cleanup)              \
    X(multiInit, curl_multi_init)                  \
    X(multiAddHandle, curl_multi_add_handle)       \
    X(multiRemoveHandle, curl_multi_remove_handle) \
    X(multiPerform, curl_multi_perform)            \
    X(multiInfoRead, curl_multi_info_read)         \
    X(multiPoll, curl_multi_poll)                  \
    X(multiWakeup, curl_multi_wakeup)              \
    X(multiCleanup, curl_multi_cleanup)

struct CurlApi {
#define CURL_FIELD(field, function) decltype(&function) field;
    CURL_ENTRIES(CURL_FIELD)
#undef CURL_FIELD
};

// The library, loaded and initialised on the first call (from any thread) and kept for
// the rest of the process; nullptr when it cannot be, with the reason in `error`.
const CurlApi* Curl(std::string* error = nullptr);

}  // namespace html
