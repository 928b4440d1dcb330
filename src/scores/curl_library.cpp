/*
 * Opens libcurl at run time, looks up each call by name and starts the library. LoadCurl hands the
 * object over only when all three steps worked. On an earlier return the destructor undoes just
 * the steps that were completed, guided by handle and started.
 */
#include "scores/curl_library.h"

#include <dlfcn.h>

namespace scores {
namespace {

template <class F> bool Take(void* handle, const char* name, F& call) {
    call = reinterpret_cast<F>(dlsym(handle, name));
    return call != nullptr;
}

} // namespace

// The cleanup call lives in the library, so it has to run before the handle is closed.
CurlLibrary::~CurlLibrary() {
    if (started) global_cleanup();
    if (handle) dlclose(handle);
}

std::unique_ptr<CurlLibrary> LoadCurl(const std::string& file, std::string& error) {
    auto lib = std::make_unique<CurlLibrary>();
    // Never unmapped: the TLS library under it leaves exit handlers behind.
    lib->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!lib->handle) {
        // dlerror may return null, and a std::string must not be built from that.
        const char* why = dlerror();
        error = why ? why : "cannot load " + file;
        return nullptr;
    }
    CurlLibrary& c = *lib;
    // The chain stops at the first name not found and leaves the later pointers null, so an
    // incomplete table is never handed out.
    const bool complete = Take(c.handle, "curl_global_init", c.global_init) &&
                          Take(c.handle, "curl_global_cleanup", c.global_cleanup) &&
                          Take(c.handle, "curl_easy_init", c.easy_init) &&
                          Take(c.handle, "curl_easy_setopt", c.easy_setopt) &&
                          Take(c.handle, "curl_easy_cleanup", c.easy_cleanup) &&
                          Take(c.handle, "curl_multi_init", c.multi_init) &&
                          Take(c.handle, "curl_multi_cleanup", c.multi_cleanup) &&
                          Take(c.handle, "curl_multi_add_handle", c.multi_add_handle) &&
                          Take(c.handle, "curl_multi_remove_handle", c.multi_remove_handle) &&
                          Take(c.handle, "curl_multi_perform", c.multi_perform) &&
                          Take(c.handle, "curl_multi_poll", c.multi_poll) &&
                          Take(c.handle, "curl_multi_wakeup", c.multi_wakeup) &&
                          Take(c.handle, "curl_multi_info_read", c.multi_info_read);
    if (!complete) {
        error = file + " lacks calls the game makes (libcurl 7.85 or later is needed)";
        return nullptr;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = file + " could not start";
        return nullptr;
    }
    // Set only after global_init succeeded, so that global_cleanup is never run without it.
    c.started = true;
    return lib;
}

} // namespace scores
