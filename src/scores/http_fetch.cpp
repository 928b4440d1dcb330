#include "scores/http_fetch.h"

#include <curl/curl.h>

namespace scores {

namespace {

constexpr const char* kUserAgent = "Korvanta/" KORVANTA_VERSION;

struct Body {
    std::string text;
    size_t limit;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    auto& body = *static_cast<Body*>(user);
    const size_t n = size * count;
    // Returning less than was given ends the transfer with a write error.
    if (n > body.limit - body.text.size()) return 0;
    body.text.append(data, n);
    return n;
}

} // namespace

HttpFetcher::HttpFetcher() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

HttpFetcher::~HttpFetcher() {
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void HttpFetcher::Cancel() {
    cancelled_ = true;
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

std::optional<std::string> HttpFetcher::Get(const std::string& url, const FetchLimits& limits) {
    if (!multi_ || cancelled_) return std::nullopt;
    CURL* easy = curl_easy_init();
    if (!easy) return std::nullopt;
    Body body{{}, limits.maxBody};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A connection kept from the check request left the submission waiting for its whole
    // time-out; two requests a run do not need one.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);

    auto* multi = static_cast<CURLM*>(multi_);
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        for (int running = 1; !cancelled_;) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                        result = msg->data.result;
                break;
            }
            // curl shortens the wait to its own next time-out; Cancel wakes it. While the
            // name is resolved on curl's own thread there is no socket to wait on, so the
            // wait stays short.
            if (curl_multi_poll(multi, nullptr, 0, 20, nullptr) != CURLM_OK) break;
        }
        curl_multi_remove_handle(multi, easy);
    }
    curl_easy_cleanup(easy);
    if (cancelled_ || result != CURLE_OK) return std::nullopt;
    return std::move(body.text);
}

} // namespace scores
