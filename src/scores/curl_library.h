// libcurl, loaded by name when the score client first sends rather than linked: most runs
// never send, and loading it with the TLS and name libraries under it was a good part of
// the program's start. Only the fetcher and its tests include this.
#pragma once

#include "engine/shared_library.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace scores {

// The shared library loaded (Debian's libcurl4).
inline constexpr const char* kCurlLibrary = "libcurl.so.4";

// The calls the fetcher makes, taken from the library; curl.h gives only their types.
struct CurlLibrary {
    engine::SharedLibrary library;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    CurlLibrary() = default;
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;
    ~CurlLibrary(); // curl_global_cleanup once started
    bool started = false;
};

// The library with every call, started (curl_global_init); or null with the reason, which
// names the file, in `error`.
std::unique_ptr<CurlLibrary> LoadCurl(const std::string& file, std::string& error);

} // namespace scores
