// A live score service on the loopback address, on a SQLite file in a fresh folder or on
// the throw-away PostgreSQL cluster the test script starts (KORVANTA_TEST_PG_URL), with a
// clock the test moves by hand.
#pragma once

#include "common/requirements.h"
#include "http_server.h"
#include "players.h"
#include "schema.h"
#include "scores/codec.h"
#include "service.h"
#include "storage.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scoretest {

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A fresh database for one test: a new SQLite file, or the PostgreSQL database emptied.
class FreshDatabase {
  public:
    explicit FreshDatabase(Backend backend) {
        if (backend == Backend::Sqlite) {
            char pattern[] = "/tmp/korvanta-scores-XXXXXX";
            folder_ = mkdtemp(pattern);
            location_ = (folder_ / "scores.sqlite").string();
            return;
        }
        // Without the cluster it is not Ready(): the case skips, saying so (ByDatabase).
        const char* url = std::getenv("KORVANTA_TEST_PG_URL");
        if (!url || !*url) return;
        location_ = url;
        PGconn* conn = PQconnectdb(url);
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PQclear(PQexec(
            conn, (std::string("DROP TABLE IF EXISTS ") + scoreserver::kSchemaTables).c_str()));
        PQfinish(conn);
    }
    ~FreshDatabase() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    bool Ready() const { return !location_.empty(); }
    const std::string& Location() const { return location_; }

  private:
    std::filesystem::path folder_;
    std::string location_;
};

// A test run on each database in turn; the PostgreSQL one needs the throw-away cluster.
class ByDatabase : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) KORVANTA_NEED_POSTGRES();
    }
};

// The same, with a fresh database of its own.
class OnEachDatabase : public ByDatabase {
  protected:
    void SetUp() override {
        ByDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(database.Ready());
    }
    FreshDatabase database{GetParam()};
};

// Limits none of a test's own requests reach (they all come from one address).
inline scoreserver::ServiceSettings Generous() {
    scoreserver::ServiceSettings settings;
    settings.submissions.perWindow = 1000;
    settings.checks.perWindow = 1000;
    settings.uploads.perWindow = 1000;
    settings.games.perWindow = 1000;
    settings.keyGames.perWindow = 1000;
    return settings;
}

class LiveService {
  public:
    LiveService(const std::string& db, scoreserver::ServiceSettings settings = {},
                scoreserver::HttpLimits limits = {})
        : storage(scoreserver::OpenStorage(db, 4)) {
        settings.clock = [this] { return now.load(); };
        if (!settings.signingKey)
            settings.signingKey = std::make_shared<const scoreserver::SigningKey>(
                scoreserver::SigningKey::Generate());
        signingKey = settings.signingKey;
        service = std::make_unique<scoreserver::ScoreService>(*storage, settings);
        limits.workers = 4;
        server = std::make_unique<scoreserver::HttpServer>(*service, limits,
                                                           [this](const std::string& line) {
                                                               std::lock_guard lock(logMutex);
                                                               log.push_back(line);
                                                           });
        port = server->Bind("127.0.0.1", 0);
        thread = std::thread([this] { server->Run(); });
    }
    ~LiveService() {
        server->Stop();
        thread.join();
    }

    httplib::Result Get(const std::string& target) {
        httplib::Client client("127.0.0.1", port);
        return client.Get(target.c_str());
    }
    // The check value p of a fresh check reply, or "" when the check failed.
    std::string Check() {
        auto reply = Get("/cgi/version.pl?version&prg=Korvanta");
        if (!reply || reply->status != 200) return "";
        std::string rest = reply->body, p;
        for (int i = 0; i < 5; ++i) {
            auto bar = rest.find('|');
            if (bar == std::string::npos) return "";
            p = rest.substr(0, bar);
            rest = rest.substr(bar + 1);
        }
        return p;
    }
    httplib::Result SubmitText(const std::string& text) {
        return Get("/cgi/version.pl?hs&prg=Korvanta&inf=" + scores::EncodeText(text));
    }
    httplib::Result Submit(const std::string& name, long long score, const std::string& country) {
        return SubmitText(scores::SubmissionText(name, score, Check(), country));
    }
    // A game number for the player; a failure and zeros when none is issued.
    GameTicket Game(const TestPlayer& player) {
        auto reply = Get(player.GameTarget());
        auto ticket = reply ? TestPlayer::TicketOf(reply->body) : std::nullopt;
        EXPECT_TRUE(ticket) << (reply ? reply->body : "no reply");
        return ticket.value_or(GameTicket{});
    }
    // The player's daily game; a failure and zeros when none is given.
    DailyTicket Daily(const TestPlayer& player) {
        auto reply = Get(player.DailyTarget());
        auto ticket = reply ? TestPlayer::DailyOf(reply->body) : std::nullopt;
        EXPECT_TRUE(ticket) << (reply ? reply->body : "no reply");
        return ticket.value_or(DailyTicket{});
    }
    // A check, then the player's signed submission of a game played on a fresh number (or
    // on `ticket`), naming `recording`: the reply, and the check value for the upload.
    struct Sent {
        httplib::Result reply;
        std::string p;
    };
    Sent SubmitAs(const TestPlayer& player, const std::string& name, long long score,
                  const std::string& country, const std::string& recording,
                  std::optional<GameTicket> ticket = std::nullopt) {
        if (!ticket) ticket = Game(player);
        std::string p = Check();
        return {Get(player.Sign(*ticket, name, score, p, country, recording).Target()), p};
    }
    // The same for the player's daily game.
    Sent SubmitDaily(const TestPlayer& player, const DailyTicket& ticket, const std::string& name,
                     long long score, const std::string& recording) {
        std::string p = Check();
        return {Get(player.SignDaily(ticket, name, score, p, "Peru", recording).Target()), p};
    }
    httplib::Result Upload(const std::string& p, const std::string& recording) {
        httplib::Client client("127.0.0.1", port);
        return client.Post("/cgi/version.pl?run&prg=Korvanta&p=" + p, recording,
                           "application/octet-stream");
    }
    // The log once it has `count` lines: a worker logs just after its reply went out.
    std::vector<std::string> LogLines(size_t count) {
        for (int wait = 0; wait < 500; ++wait) {
            {
                std::lock_guard lock(logMutex);
                if (log.size() >= count) return log;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(logMutex);
        return log;
    }

    std::atomic<std::int64_t> now{1'800'000'000}; // a Friday in 2027
    std::shared_ptr<const scoreserver::SigningKey> signingKey;
    std::unique_ptr<scoreserver::Storage> storage;
    std::unique_ptr<scoreserver::ScoreService> service;
    std::unique_ptr<scoreserver::HttpServer> server;
    int port = 0;
    std::thread thread;
    std::mutex logMutex;
    std::vector<std::string> log;
};

} // namespace scoretest
