#include "http_server.h"

#include "connection_table.h"
#include "page.h"
#include "request_log.h"
#include "worker_pool.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

IpAddress PeerOf(const sockaddr* address) {
    IpAddress peer;
    if (!address) return peer;
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return ParseIp(text).value_or(peer);
}

std::string RouteOf(const std::string& path, const Query& query) {
    if (path == "/health") return "health";
    if (path == "/metrics") return "metrics";
    if (path.starts_with("/runs/")) return "recording";
    if (path != "/cgi/version.pl") return "other";
    if (query.contains("run")) return "run";
    if (query.contains("version")) return "check";
    if (query.contains("game")) return "game";
    if (query.contains("servicekey")) return "servicekey";
    if (query.contains("runstate")) return "runstate";
    if (query.contains("hs")) return "submit";
    if (query.contains("show")) {
        auto format = query.find("format");
        return format != query.end() && format->second == "json" ? "json" : "page";
    }
    if (query.contains("daily")) return "daily";
    return "other";
}

std::string QueryKind(const Target& target) {
    if (target.path != "/cgi/version.pl") return target.rawQuery.empty() ? "" : "?...";
    for (const char* kind :
         {"run", "version", "game", "servicekey", "runstate", "hs", "show", "daily"})
        if (target.query.contains(kind)) return std::string("?") + kind;
    return target.rawQuery.empty() ? "" : "?...";
}

Reply Plain(int status, std::string body) {
    return PlainReply(status, std::move(body));
}

} // namespace

unsigned DaemonFlags() {
    return MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
}

std::pair<int, int> ListenOn(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot listen on " + host + ": not a numeric address");
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A wide backlog: while many clients connect at once, the loop takes them as fast as it
    // closes the slowest.
    bool bound =
        fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 4096) == 0;
    freeaddrinfo(found);
    if (!bound) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    int bound_port = address.ss_family == AF_INET
                         ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                         : ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return {fd, bound_port};
}

// One request, from its first line to its end: MHD's per-request context.
struct RequestState {
    std::chrono::system_clock::time_point wallStart = std::chrono::system_clock::now();
    Clock::time_point start = Clock::now();
    std::string rawTarget;
    Target target;
    std::string method;
    std::string client;
    IpAddress clientAddress;
    std::size_t headerCount = 0;
    std::string route = "other";
    bool started = false; // the access handler has seen it
    bool begun = false;   // the whole request is in and has been taken up
    bool suspended = false;
    std::string allow; // the methods a 405 names
    // A run recording being received, and the address its upload is counted under.
    bool uploading = false;
    std::string uploadKey;
    std::string body;
    std::atomic<bool> ready{false}; // a worker or the probe left the reply
    Reply reply;
    int status = 0; // what was sent
    MHD_Connection* connection = nullptr;
    ConnectionEntry* entry = nullptr; // its connection's, in the table
};

// Answers /health from one thread of its own: requests that come while a probe runs wait
// for its answer, so a stalled database costs one probe at a time, never a worker. Between
// requests it reads the verifiers' queue every few seconds for /metrics.
class HealthProbe {
  public:
    HealthProbe(ScoreService& service, Metrics& metrics) : service_(service), metrics_(metrics) {
        thread_ = std::thread([this] { Work(); });
    }
    ~HealthProbe() { Stop(); }

    bool Ask(std::function<void(Reply)> answer) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            waiting_.push_back(std::move(answer));
        }
        wake_.notify_one();
        return true;
    }
    void Stop() {
        std::vector<std::function<void(Reply)>> left;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        std::lock_guard lock(mutex_);
        left.swap(waiting_);
        for (auto& answer : left) answer(Plain(503, "ERR|stopping"));
    }

  private:
    void Work() {
        for (;;) {
            std::vector<std::function<void(Reply)>> answers;
            {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, kQueueReading,
                               [this] { return stopping_ || !waiting_.empty(); });
                if (stopping_) return;
                answers.swap(waiting_);
            }
            Reply reply;
            try {
                service_.Ping();
                ScoreService::QueueWait queue = service_.Queue();
                metrics_.Queue(queue.length, queue.oldestSeconds, queue.playSeconds,
                               queue.behindSeconds);
                reply = Plain(200, "OK\n" + service_.HealthLines(queue));
            } catch (const std::exception& error) {
                reply = Plain(503, "ERR|database unavailable\n");
                reply.logNote = error.what();
                reply.databaseError = true;
            }
            for (auto& answer : answers) answer(reply);
        }
    }

    static constexpr std::chrono::seconds kQueueReading{5};
    ScoreService& service_;
    Metrics& metrics_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void(Reply)>> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

struct HttpServer::Impl {
    Impl(ScoreService& service, HttpLimits limits, LogSink log, Metrics& metrics)
        : service(service), limits(std::move(limits)), log(std::move(log)), metrics(metrics),
          workers(this->limits.workers, this->limits.waiting), health(service, metrics),
          connections(static_cast<std::size_t>(this->limits.maxConnections),
                      static_cast<std::size_t>(this->limits.Reserve()),
                      std::chrono::seconds(this->limits.headerTimeoutSeconds)) {
        if (!this->log)
            this->log = [](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); };
    }

    // ---- MHD's callbacks

    static void* UriLog(void*, const char* uri, MHD_Connection* connection) {
        auto* state = new RequestState;
        state->rawTarget = uri ? uri : "";
        state->connection = connection;
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        state->entry = info ? static_cast<ConnectionEntry*>(info->socket_context) : nullptr;
        return state;
    }

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char*, const char* method,
                             const char*, const char* uploadData, size_t* uploadSize,
                             void** context) {
        auto* self = static_cast<Impl*>(cls);
        auto* state = static_cast<RequestState*>(*context);
        if (!state) return MHD_NO;
        // The request is taken up on the call that follows the whole request, never on the
        // first: MHD closes the connection after a reply queued (or a connection suspended
        // and resumed) before the request has been read whole.
        if (!state->started) {
            state->started = true;
            if (state->entry) state->entry->Busy();
            state->method = method ? method : "";
            self->Start(*state, connection);
            // Refused before its body is read: the connection closes after the reply.
            if (state->ready.load(std::memory_order_acquire)) return self->Send(*state);
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            std::size_t size = *uploadSize;
            *uploadSize = 0;
            // Any other body is read and dropped: only uploads take one.
            if (state->uploading) return self->Receive(*state, uploadData, size);
            return MHD_YES;
        }
        if (!state->begun) {
            state->begun = true;
            self->Begin(*state);
            // A suspended request is sent on the call after its worker resumed it.
            if (state->suspended) return MHD_YES;
        }
        if (state->ready.load(std::memory_order_acquire)) return self->Send(*state);
        return MHD_YES;
    }

    static void Completed(void* cls, MHD_Connection*, void** context,
                          MHD_RequestTerminationCode code) {
        auto* self = static_cast<Impl*>(cls);
        auto* state = static_cast<RequestState*>(*context);
        if (!state) return;
        *context = nullptr;
        // A connection kept open waits for its next request from here.
        if (state->entry && code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            state->entry->Waiting(Clock::now());
        self->EndUpload(*state);
        self->Finish(*state, code);
        delete state;
    }

    // A connection is counted for its address when it is accepted (checked and counted in
    // one step, so that the event threads cannot let one too many in together) and counted
    // out when it closes.
    static MHD_Result AcceptPolicy(void* cls, const sockaddr* address, socklen_t) {
        auto* self = static_cast<Impl*>(cls);
        if (self->stopping) return MHD_NO;
        IpAddress peer = PeerOf(address);
        if (IsTrusted(peer, self->limits.trustedProxies)) return MHD_YES;
        std::lock_guard lock(self->addressesMutex);
        int& open = self->addresses[ClientKey(peer)];
        if (open >= self->limits.connectionsPerAddress) return MHD_NO;
        ++open;
        return MHD_YES;
    }

    // Every connection has an entry in the table from its opening to its end, which MHD
    // tells before it closes the descriptor.
    static void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                                 MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const auto* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            IpAddress peer = PeerOf(info ? info->client_addr : nullptr);
            const auto* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            bool trusted = IsTrusted(peer, self->limits.trustedProxies);
            *socketContext = self->connections.Add(fd ? fd->connect_fd : -1,
                                                   trusted ? std::string() : ClientKey(peer),
                                                   trusted, Clock::now());
            if (self->connections.Crowded()) self->sweepWake.notify_one();
        } else if (auto* entry = static_cast<ConnectionEntry*>(*socketContext)) {
            if (!entry->trusted) {
                std::lock_guard lock(self->addressesMutex);
                auto found = self->addresses.find(entry->addressKey);
                if (found != self->addresses.end() && --found->second <= 0)
                    self->addresses.erase(found);
            }
            self->connections.Remove(entry);
            *socketContext = nullptr;
        }
    }

    // Closes the connections past their header deadline, and the ones that waited longest
    // when too many are open; at once when a new connection crowds the table.
    void Sweep() {
        std::unique_lock lock(sweepMutex);
        while (!sweepStop) {
            sweepWake.wait_for(lock, std::chrono::milliseconds(100));
            if (sweepStop) break;
            lock.unlock();
            SweepCounts counts = connections.Sweep(Clock::now());
            metrics.Connections(counts.open, counts.pastDeadline, counts.madeRoom);
            lock.lock();
        }
    }

    // ---- Serving

    void Answer(RequestState& state, Reply reply) {
        state.reply = std::move(reply);
        state.ready.store(true, std::memory_order_release);
    }

    // On the first call, with the headers in: who is asking for what.
    void Start(RequestState& state, MHD_Connection* connection) {
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        IpAddress peer = PeerOf(info ? info->client_addr : nullptr);
        struct Headers {
            std::vector<std::string> forwardedFor, forwarded;
            std::size_t count = 0;
        } headers;
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                auto* seen = static_cast<Headers*>(cls);
                ++seen->count;
                if (!key || !value) return MHD_YES;
                if (strcasecmp(key, "X-Forwarded-For") == 0) seen->forwardedFor.push_back(value);
                if (strcasecmp(key, "Forwarded") == 0) seen->forwarded.push_back(value);
                return MHD_YES;
            },
            &headers);
        state.clientAddress =
            ClientAddress(peer, headers.forwardedFor, headers.forwarded, limits.trustedProxies);
        state.client = FormatIp(state.clientAddress);
        state.headerCount = headers.count;
        state.target = ParseTarget(state.rawTarget);
        state.route = RouteOf(state.target.path, state.target.query);
        if (state.route == "run" && state.method == "POST") StartUpload(state, connection);
    }

    // A recording's size is known from its Content-Length before a byte of it is read; the
    // recordings being received at once are bounded in all and per address, so that their
    // bodies cannot take the server's memory.
    void StartUpload(RequestState& state, MHD_Connection* connection) {
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH);
        std::uint64_t declared = 0;
        if (length) {
            std::string_view text(length);
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), declared);
            if (ec != std::errc() || end != text.data() + text.size()) declared = UINT64_MAX;
        }
        if (declared > limits.maxUploadBytes)
            return Answer(state, PlainReply(413, "ERR|recording too large", "too_large"));
        std::string key = ClientKey(state.clientAddress);
        {
            std::lock_guard lock(uploadsMutex);
            int& mine = uploads[key];
            if (uploadsInFlight >= limits.uploadsAtOnce || mine >= limits.uploadsPerAddress) {
                if (mine == 0) uploads.erase(key);
                return Answer(state, PlainReply(503, "ERR|busy", "busy"));
            }
            ++mine;
            ++uploadsInFlight;
        }
        state.uploading = true;
        state.uploadKey = std::move(key);
        if (declared > 0) state.body.reserve(static_cast<std::size_t>(declared));
    }

    // A chunk of a recording. Over the cap (a body sent without a length) or too slow, the
    // connection is closed.
    MHD_Result Receive(RequestState& state, const char* data, std::size_t size) {
        if (state.body.size() + size > limits.maxUploadBytes) {
            state.reply.logNote = "recording over the size limit";
            return MHD_NO;
        }
        if (Clock::now() - state.start > std::chrono::seconds(limits.uploadSeconds)) {
            state.reply.logNote = "recording too slow";
            return MHD_NO;
        }
        state.body.append(data, size);
        return MHD_YES;
    }

    void EndUpload(RequestState& state) {
        if (!state.uploading) return;
        state.uploading = false;
        std::lock_guard lock(uploadsMutex);
        --uploadsInFlight;
        auto found = uploads.find(state.uploadKey);
        if (found != uploads.end() && --found->second <= 0) uploads.erase(found);
    }

    // Once the whole request is in: the reply, or the worker or probe that will make it.
    void Begin(RequestState& state) {
        const IpAddress& client = state.clientAddress;
        if (state.route == "run" && state.method != "POST") {
            state.allow = "POST";
            return Answer(state, Plain(405, "ERR|recordings are sent with POST"));
        }
        if (state.route != "run" && state.method != "GET" && state.method != "HEAD") {
            state.allow = "GET, HEAD";
            return Answer(state, Plain(405, "ERR|only GET and HEAD"));
        }
        if (auto refused = RefuseOverLimits(limits, state.rawTarget.size(), state.headerCount))
            return Answer(state, *refused);
        if (state.route == "metrics") {
            Reply reply = Plain(200, metrics.Text());
            reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
            return Answer(state, reply);
        }
        if (state.route == "health") {
            Suspend(state);
            RequestState* waiting = &state;
            if (!health.Ask([this, waiting](Reply reply) { Resume(*waiting, std::move(reply)); }))
                Resume(state, Plain(503, "ERR|stopping"));
            return;
        }
        if (state.route == "recording") {
            if (!RecordingId(state.target.path)) return Answer(state, Plain(404, "ERR|not found"));
            return ToWorker(state, [this](RequestState& waiting) {
                return service.Recording(waiting.target.path);
            });
        }
        if (state.target.path != "/cgi/version.pl")
            return Answer(state, Plain(404, "ERR|not found"));
        if (state.route == "run")
            return ToWorker(state, [this, client](RequestState& waiting) {
                return service.Upload(waiting.target.query, waiting.body, client);
            });
        if (auto quick = service.Quick(state.target.query, client)) return Answer(state, *quick);
        ToWorker(state, [this, client](RequestState& waiting) {
            return service.Handle(waiting.target.query, client);
        });
    }

    // Suspends the request until a worker made its reply with `work`.
    template <class Work> void ToWorker(RequestState& state, Work work) {
        Suspend(state);
        RequestState* waiting = &state;
        bool posted =
            workers.TryPost({[this, waiting, work] { Resume(*waiting, work(*waiting)); },
                             [this, waiting] { Resume(*waiting, Plain(503, "ERR|stopping")); }});
        if (!posted) Resume(state, Plain(503, "ERR|busy"));
    }

    void Suspend(RequestState& state) {
        state.suspended = true;
        suspended.fetch_add(1);
        MHD_suspend_connection(state.connection);
    }

    // From a worker or the probe: the reply is left for the event loop, which sends it when
    // MHD calls the access handler again.
    void Resume(RequestState& state, Reply reply) {
        state.reply = std::move(reply);
        state.ready.store(true, std::memory_order_release);
        MHD_resume_connection(state.connection);
        suspended.fetch_sub(1);
    }

    MHD_Result Send(RequestState& state) {
        const Reply& reply = state.reply;
        MHD_Response* response = nullptr;
        if (reply.shared) {
            // The cached page itself, kept alive until MHD is done with it.
            auto* keep = new std::shared_ptr<const std::string>(reply.shared);
            response = MHD_create_response_from_buffer_with_free_callback_cls(
                (*keep)->size(), const_cast<char*>((*keep)->data()),
                [](void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); },
                keep);
            if (!response) delete keep;
        } else {
            response = MHD_create_response_from_buffer(
                reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        }
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        if (!state.allow.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, state.allow.c_str());
        if (!reply.disposition.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_DISPOSITION,
                                    reply.disposition.c_str());
        state.status = reply.status;
        if (!reply.outcome.empty()) {
            if (state.route == "run")
                metrics.Upload(reply.outcome);
            else if (state.route == "submit")
                metrics.Submission(reply.outcome);
            else if (state.route == "daily")
                metrics.DailyNumber(reply.outcome);
        }
        if (!reply.daily.empty()) metrics.DailySubmission(reply.daily);
        if (!reply.archived.empty()) metrics.ArchiveKept(reply.archived);
        if (reply.databaseError) metrics.DatabaseError();
        MHD_Result queued =
            MHD_queue_response(state.connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    void Finish(const RequestState& state, MHD_RequestTerminationCode code) {
        double seconds = std::chrono::duration<double>(Clock::now() - state.start).count();
        metrics.Request(state.route, state.status, seconds);
        RequestRecord record{state.wallStart,
                             state.client,
                             state.method,
                             state.target.path,
                             QueryKind(state.target),
                             state.status,
                             seconds * 1000,
                             state.reply.logNote,
                             state.route};
        if (!state.started) {
            // MHD ended it before its headers were read: over the memory limit, timed out,
            // or the client left.
            auto parsed = ParseTarget(state.rawTarget);
            record.path = parsed.path;
            record.queryKind = QueryKind(parsed);
            record.method = "-";
        }
        CloseReason closedFor = state.entry ? state.entry->ClosedFor() : CloseReason::None;
        if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK && record.note.empty())
            record.note = closedFor == CloseReason::HeaderDeadline ? "headers past their deadline"
                          : closedFor == CloseReason::MakeRoom     ? "closed to make room"
                          : code == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED ? "timed out"
                          : code == MHD_REQUEST_TERMINATED_CLIENT_ABORT    ? "client left"
                          : code == MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN
                              ? "server stopping"
                              : "closed: request over the limits or unreadable";
        if (record.client.empty()) record.client = "-";
        log(limits.logJson ? JsonLogLine(record) : LogLine(record));
    }

    ScoreService& service;
    HttpLimits limits;
    LogSink log;
    Metrics& metrics;
    WorkerPool workers;
    HealthProbe health;
    std::atomic<bool> stopping{false};
    std::atomic<int> suspended{0};
    std::mutex addressesMutex;
    std::unordered_map<std::string, int> addresses;
    std::mutex uploadsMutex;
    int uploadsInFlight = 0;
    std::unordered_map<std::string, int> uploads;
    ConnectionTable connections;
    std::mutex sweepMutex;
    std::condition_variable sweepWake;
    bool sweepStop = false;
    std::thread sweeper;
    int listenFd = -1;
    MHD_Daemon* daemon = nullptr;

    void StopSweeper() {
        {
            std::lock_guard lock(sweepMutex);
            sweepStop = true;
        }
        sweepWake.notify_all();
        if (sweeper.joinable()) sweeper.join();
    }

    std::mutex runMutex;
    std::condition_variable stopRequested;
    bool stop = false;
};

HttpServer::HttpServer(ScoreService& service, HttpLimits limits, LogSink log)
    : impl_(std::make_unique<Impl>(service, std::move(limits), std::move(log), metrics_)) {}

HttpServer::~HttpServer() {
    Stop();
    impl_->workers.Stop();
    impl_->health.Stop();
    impl_->StopSweeper();
    if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
}

int HttpServer::Bind(const std::string& host, int port) {
    auto [fd, bound] = ListenOn(host, port);
    impl_->listenFd = fd;
    return bound;
}

void HttpServer::Run() {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.runMutex);
        if (impl.stop) return;
    }
    if (impl.listenFd < 0) throw std::runtime_error("HttpServer::Run before Bind");
    impl.daemon = MHD_start_daemon(
        DaemonFlags(), 0, &Impl::AcceptPolicy, &impl, &Impl::Access, &impl,
        MHD_OPTION_LISTEN_SOCKET, impl.listenFd, MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned>(impl.limits.eventThreads), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        impl.limits.connectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(impl.limits.timeoutSeconds), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(impl.limits.maxConnections), MHD_OPTION_URI_LOG_CALLBACK,
        &Impl::UriLog, &impl, MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, &impl,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::NotifyConnection, &impl, MHD_OPTION_END);
    if (!impl.daemon) throw std::runtime_error("the HTTP server did not start");
    impl.sweeper = std::thread([&impl] { impl.Sweep(); });
    {
        std::unique_lock lock(impl.runMutex);
        impl.stopRequested.wait(lock, [&] { return impl.stop; });
    }
    // No new connection is taken from here on: the accept policy turns each away. Not
    // MHD_quiesce_daemon, which aborts the process ("Failed to remove listen FD from epoll
    // set") when an event thread has just taken the socket out of its set itself, as it does
    // at its connection limit; the socket is closed once the daemon has stopped.
    impl.stopping = true;
    impl.workers.Stop();
    impl.health.Stop();
    // The replies just left by the workers go out; a slow reader gets a second at most.
    auto deadline = Clock::now() + std::chrono::seconds(1);
    while (impl.suspended.load() > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    impl.StopSweeper();
    MHD_stop_daemon(impl.daemon);
    impl.daemon = nullptr;
    if (impl.listenFd >= 0) ::close(impl.listenFd);
    impl.listenFd = -1;
}

void HttpServer::Stop() {
    {
        std::lock_guard lock(impl_->runMutex);
        impl_->stop = true;
    }
    impl_->stopRequested.notify_all();
}

} // namespace scoreserver
