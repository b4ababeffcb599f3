// libcurl's entry points, from the library loaded when the first page is fetched: it and
// the TLS, name and authentication libraries it brings take about 10 ms to map and set up,
// which the program's start should not pay for a page it shows later, if at all.
#pragma once

#include <curl/curl.h>

#include <string>

namespace html {

struct CurlApi {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_cleanup) multiCleanup;
};

// The library, loaded and initialised on the first call (from any thread) and kept for
// the rest of the process; nullptr when it cannot be, with the reason in `error`.
const CurlApi* Curl(std::string* error = nullptr);

}  // namespace html
