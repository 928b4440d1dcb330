#include "scores/http_fetch.h"

#include "scores/curl_library.h"

#include <iostream>
#include <mutex>

namespace scores {

// What multi_ points to: libcurl is loaded on the first request, not when the fetcher is
// made (see curl_library.h), so a Cancel from another thread may come before it is.
struct FetchSession {
    std::mutex mutex; // guards the loading against a Cancel
    bool loadTried = false;
    std::unique_ptr<CurlLibrary> curl;
    CURLM* multi = nullptr;

    ~FetchSession() {
        if (multi) curl->multi_cleanup(multi);
    }

    // The multi handle once the library is loaded, else null; loads it the first time.
    CURLM* Multi() {
        std::lock_guard lock(mutex);
        if (loadTried) return multi;
        loadTried = true;
        std::string error;
        curl = LoadCurl(kCurlLibrary, error);
        if (!curl) {
            std::cerr << "korvanta: cannot send to the world score table without libcurl: " << error
                      << "\n";
            return nullptr;
        }
        multi = curl->multi_init();
        return multi;
    }

    void Wake() {
        std::lock_guard lock(mutex);
        if (multi) curl->multi_wakeup(multi);
    }
};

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

FetchSession& SessionOf(void* multi) {
    return *static_cast<FetchSession*>(multi);
}

} // namespace

HttpFetcher::HttpFetcher() {
    multi_ = new FetchSession;
}

HttpFetcher::~HttpFetcher() {
    delete &SessionOf(multi_);
}

void HttpFetcher::Cancel() {
    cancelled_ = true;
    SessionOf(multi_).Wake();
}

namespace {

// The body of a reply of a success status.
std::optional<std::string> BodyOfSuccess(std::optional<HttpReply> reply) {
    if (!reply || reply->status < 200 || reply->status > 299) return std::nullopt;
    return std::move(reply->body);
}

} // namespace

std::optional<std::string> HttpFetcher::Get(const std::string& url, const FetchLimits& limits) {
    return BodyOfSuccess(Transfer(url, nullptr, limits));
}

std::optional<std::string> HttpFetcher::Post(const std::string& url, std::span<const uint8_t> body,
                                             const FetchLimits& limits) {
    return BodyOfSuccess(Transfer(url, &body, limits));
}

std::optional<HttpReply> HttpFetcher::GetReply(const std::string& url, const FetchLimits& limits) {
    return Transfer(url, nullptr, limits);
}

std::optional<HttpReply> HttpFetcher::PostReply(const std::string& url,
                                                std::span<const uint8_t> body,
                                                const FetchLimits& limits) {
    return Transfer(url, &body, limits);
}

std::optional<HttpReply> HttpFetcher::Transfer(const std::string& url,
                                               const std::span<const uint8_t>* post,
                                               const FetchLimits& limits) {
    if (cancelled_) return std::nullopt;
    FetchSession& session = SessionOf(multi_);
    CURLM* multi = session.Multi();
    // A cancel that came while the library loaded found no transfer to wake.
    if (!multi || cancelled_) return std::nullopt;
    const CurlLibrary& c = *session.curl;
    CURL* easy = c.easy_init();
    if (!easy) return std::nullopt;
    // An older libcurl than the game was built for would ignore the protocol limit.
    if (c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        c.easy_cleanup(easy);
        return std::nullopt;
    }
    Body body{{}, limits.maxBody};
    c.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_slist* headers = nullptr;
    if (post) {
        headers = c.slist_append(nullptr, "Content-Type: application/octet-stream");
        c.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        c.easy_setopt(easy, CURLOPT_POST, 1L);
        c.easy_setopt(easy, CURLOPT_POSTFIELDS, post->data());
        c.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
    } else {
        c.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    c.easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    c.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                  static_cast<long>(limits.connectTimeout.count()));
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A connection kept from the check request left the submission waiting for its whole
    // time-out; two requests a run do not need one.
    c.easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, &body);

    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    if (c.multi_add_handle(multi, easy) == CURLM_OK) {
        for (int running = 1; !cancelled_;) {
            if (c.multi_perform(multi, &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = c.multi_info_read(multi, &left))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                        result = msg->data.result;
                break;
            }
            // curl shortens the wait to its own next time-out; Cancel wakes it. While the
            // name is resolved on curl's own thread there is no socket to wait on, so the
            // wait stays short.
            if (c.multi_poll(multi, nullptr, 0, 20, nullptr) != CURLM_OK) break;
        }
        c.multi_remove_handle(multi, easy);
        if (result == CURLE_OK) c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    }
    c.easy_cleanup(easy);
    if (headers) c.slist_free_all(headers);
    if (cancelled_ || result != CURLE_OK) return std::nullopt;
    return HttpReply{status, std::move(body.text)};
}

} // namespace scores
