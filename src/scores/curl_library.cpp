/*
 * Fills a table of libcurl calls from a shared library opened at run time, and pairs libcurl's
 * global start with its cleanup. LoadCurl opens the file, takes the calls by name and then starts
 * libcurl. The flag it sets last tells the destructor whether there is a start to undo.
 */
#include "scores/curl_library.h"

namespace scores {

CurlLibrary::~CurlLibrary() {
    // Without a start, global_cleanup may still be null. The body runs before the library member
    // is destroyed, so the call comes first.
    if (started) global_cleanup();
}

std::unique_ptr<CurlLibrary> LoadCurl(const std::string& file, std::string& error) {
    auto lib = std::make_unique<CurlLibrary>();
    if (!lib->library.Open(file, error)) return nullptr;
    CurlLibrary& c = *lib;
    // The chain stops at the first name not found and leaves the later pointers null, so a partly
    // filled table is never returned.
    const bool complete = c.library.Take("curl_global_init", c.global_init) &&
                          c.library.Take("curl_global_cleanup", c.global_cleanup) &&
                          c.library.Take("curl_easy_init", c.easy_init) &&
                          c.library.Take("curl_easy_setopt", c.easy_setopt) &&
                          c.library.Take("curl_easy_cleanup", c.easy_cleanup) &&
                          c.library.Take("curl_easy_getinfo", c.easy_getinfo) &&
                          c.library.Take("curl_multi_init", c.multi_init) &&
                          c.library.Take("curl_multi_cleanup", c.multi_cleanup) &&
                          c.library.Take("curl_multi_add_handle", c.multi_add_handle) &&
                          c.library.Take("curl_multi_remove_handle", c.multi_remove_handle) &&
                          c.library.Take("curl_multi_perform", c.multi_perform) &&
                          c.library.Take("curl_multi_poll", c.multi_poll) &&
                          c.library.Take("curl_multi_wakeup", c.multi_wakeup) &&
                          c.library.Take("curl_multi_info_read", c.multi_info_read) &&
                          c.library.Take("curl_slist_append", c.slist_append) &&
                          c.library.Take("curl_slist_free_all", c.slist_free_all);
    if (!complete) {
        error = file + " lacks calls the game makes (libcurl 7.85 or later is needed)";
        return nullptr;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = file + " could not start";
        return nullptr;
    }
    // The failure returns above destroy lib with this still false, so they run no cleanup.
    c.started = true;
    return lib;
}

} // namespace scores
