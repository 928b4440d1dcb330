// korvanta-scores as a real process on a free loopback port, and raw TCP clients that can be
// as slow, idle or hostile as a test needs (each bound to a loopback source address of its
// own when asked: 127.0.0.0/8 is all ours).
#pragma once

#include "child_process.h"
#include "common/requirements.h"
#include "players.h"
#include "schema.h"
#include "scores/codec.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace scoretest {

using SteadyClock = std::chrono::steady_clock;

inline double SecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/korvanta-attack-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The throw-away cluster's URL, emptied of our tables; "" (and a failure) without one: a
// case that calls it first asks for the cluster (KORVANTA_NEED_POSTGRES, ByDatabase).
inline std::string EmptyPostgres() {
    const char* url = std::getenv("KORVANTA_TEST_PG_URL");
    if (!url || !*url) {
        ADD_FAILURE() << "KORVANTA_TEST_PG_URL is not set; run the tests through "
                         "scripts/test.sh or scripts/throwaway-postgres.sh";
        return "";
    }
    PGconn* conn = PQconnectdb(url);
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PQclear(
        PQexec(conn, (std::string("DROP TABLE IF EXISTS ") + scoreserver::kSchemaTables).c_str()));
    PQfinish(conn);
    return url;
}

// A plain TCP connection; every read waits at most the given time.
class RawConnection {
  public:
    explicit RawConnection(int port, const std::string& source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    // False once the server has closed the connection (or reset it).
    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // What arrives within `milliseconds`, until the server closes or one whole reply (by its
    // Content-Length) is in.
    std::string Read(int milliseconds) {
        std::string got;
        auto deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
        closed_ = false;
        while (SteadyClock::now() < deadline) {
            pollfd descriptor{fd_, POLLIN, 0};
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                    .count());
            if (::poll(&descriptor, 1, std::max(left, 0)) <= 0) break;
            char buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
            if (Complete(got)) break;
        }
        return got;
    }
    // Whether the last Read ended because the server closed the connection.
    bool Closed() const { return closed_; }

  private:
    static bool Complete(const std::string& reply) {
        auto end = reply.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        auto length = reply.find("Content-Length: ");
        if (length == std::string::npos || length > end) return false;
        return reply.size() >= end + 4 + std::stoul(reply.substr(length + 16));
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// The check value of a check reply: its fifth field, counting "OK" as the first.
inline std::string CheckValueOf(std::string reply) {
    for (int field = 0; field < 4; ++field) {
        auto bar = reply.find('|');
        if (bar == std::string::npos) return "";
        reply = reply.substr(bar + 1);
    }
    return reply.substr(0, reply.find('|'));
}

inline std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: scores\r\n\r\n";
}

// The status of a raw reply, 0 without one.
inline int StatusOf(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}
inline std::string BodyOf(const std::string& reply) {
    auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

// The signing key every server process of this test program on PostgreSQL shares, as the
// processes of one service do; a SQLite file's servers keep theirs beside it.
inline const std::string& SharedSigningKey() {
    static const TempFolder folder;
    static const std::string file = folder.File("signing.key");
    return file;
}

// korvanta-scores --listen 127.0.0.1:PORT --db DB plus `extra`, its output in a file; started
// through `launcher` (a program and its arguments, e.g. prlimit) when one is given.
class ServerProcess {
  public:
    ServerProcess(const std::string& db, std::vector<std::string> extra, const std::string& log,
                  const std::vector<std::string>& launcher = {})
        : log_(log) {
        if (db.starts_with("postgres") &&
            std::find(extra.begin(), extra.end(), "--signing-key") == extra.end())
            extra.insert(extra.end(), {"--signing-key", SharedSigningKey()});
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            port_ = FreePort();
            std::vector<std::string> args = launcher;
            for (const std::string& arg :
                 {std::string(KORVANTA_SCORES_PATH), std::string("--listen"),
                  "127.0.0.1:" + std::to_string(port_), std::string("--db"), db})
                args.push_back(arg);
            args.insert(args.end(), extra.begin(), extra.end());
            process_ = std::make_unique<ChildProcess>(args, log);
            for (int wait = 0; wait < 250 && !ready_; ++wait) {
                httplib::Client client("127.0.0.1", port_);
                client.set_connection_timeout(1);
                auto reply = client.Get("/health");
                ready_ = reply && reply->status == 200;
                if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        EXPECT_TRUE(ready_) << Log();
    }
    bool Ready() const { return ready_; }
    int Port() const { return port_; }
    std::string Log() const { return ReadFile(log_); }
    void Signal(int signal) { process_->Signal(signal); }
    int Wait(int seconds) { return process_->Wait(seconds); }
    pid_t Pid() const { return process_->Pid(); }
    // Resident memory in KiB, from /proc.
    long ResidentKiB() const {
        std::string status = ReadFile("/proc/" + std::to_string(Pid()) + "/status");
        auto at = status.find("VmRSS:");
        return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
    }
    httplib::Result Fetch(const std::string& target, const std::string& forwardedFor = "") {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(10);
        httplib::Headers headers;
        if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
        return client.Get(target.c_str(), headers);
    }
    // The table's JSON once no run in it is pending, or as it stands after `seconds`.
    std::string JudgedTable(int seconds) {
        auto start = SteadyClock::now();
        std::string json;
        while (SecondsSince(start) < seconds) {
            auto table = Fetch("/cgi/version.pl?prg=Korvanta&show&type=0&format=json&view=all");
            json = table ? table->body : "";
            if (table && json.find("\"pending\"") == std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return json;
    }
    // Sends a player's result as the game does, from the loopback address `source` when
    // given, then its recording: the upload's reply, or what failed before it.
    std::string SendRun(const TestPlayer& player, const GameTicket& ticket, const std::string& name,
                        long long score, const std::string& recording,
                        const std::string& source = "") {
        return Send(
            [&](const std::string& p) {
                return player.Sign(ticket, name, score, p, "Peru", recording).Target();
            },
            recording, source);
    }

  private:
    // A check, the submission `submission` makes of its value, then the recording.
    template <class Submission>
    std::string Send(const Submission& submission, const std::string& recording,
                     const std::string& source) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(10);
        if (!source.empty()) client.set_interface(source);
        auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
        std::string p = CheckValueOf(check ? check->body : "");
        auto sent = client.Get(submission(p));
        if (!sent || sent->body.substr(0, 2) != "OK")
            return "submission: " + (sent ? sent->body : "no reply");
        auto uploaded = client.Post("/cgi/version.pl?run&prg=Korvanta&p=" + p, recording,
                                    "application/octet-stream");
        return uploaded ? uploaded->body : "no reply";
    }

    std::string log_;
    int port_ = 0;
    bool ready_ = false;
    std::unique_ptr<ChildProcess> process_;
};

} // namespace scoretest
