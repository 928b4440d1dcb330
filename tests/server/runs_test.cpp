// Run recordings on the wire: the upload tied to a result by the check value it spent and to
// the recording its player's submission named, its refusals, the queue the verifiers take
// runs from, and the download of a verified run, on both databases. The verdicts here are
// given through the queue itself; the verifier that gives them for real has tests of its own.
#include "digest.h"
#include "scores/codec.h"
#include "server_fixture.h"
#include "server_process.h"

namespace {

using scoretest::Backend;
using scoretest::LiveService;

constexpr const char* kType = "application/octet-stream";

// Bytes as a recording may hold them: every value, NULs included.
std::string Recording(int seed, size_t size = 3000) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) % 256);
    return bytes;
}

using scoretest::Generous;

class RunsTest : public scoretest::OnEachDatabase {
  protected:
    // A result sent as the game of the player of that name sends it, naming its recording:
    // its check value, for the upload.
    std::string Sent(LiveService& live, const std::string& name, long long score,
                     const std::string& recording) {
        auto sent = live.SubmitAs(players[name], name, score, "Peru", recording);
        EXPECT_TRUE(sent.reply && sent.reply->body.substr(0, 2) == "OK")
            << (sent.reply ? sent.reply->body : "no reply");
        return sent.p;
    }
    httplib::Result Upload(LiveService& live, const std::string& p, const std::string& bytes) {
        return live.Upload(p, bytes);
    }
    std::string Json(LiveService& live, const std::string& extra = "") {
        return live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json" + extra)->body;
    }
    // Takes every queued run and gives it the state `by` holds for its result.
    void Judge(LiveService& live, const std::map<std::int64_t, scoreserver::CheckState>& by) {
        auto queue = live.storage->OpenRunQueue();
        while (auto job = queue->Take()) {
            auto verdict = by.find(job->resultId);
            ASSERT_NE(verdict, by.end()) << "an unexpected run in the queue: " << job->resultId;
            queue->Finish(*job, {verdict->second, "{\"verdict\":\"test\"}", live.now});
        }
    }
    std::int64_t IdOf(LiveService& live, const std::string& name) {
        for (const auto& result : live.storage->Latest(100))
            if (result.name == name) return result.id;
        ADD_FAILURE() << name << " is not stored";
        return 0;
    }

    std::map<std::string, scoretest::TestPlayer> players;
};

TEST_P(RunsTest, ARecordingIsKeptOnceQueuedAndRefusedWhereItDoesNotBelong) {
    LiveService live(database.Location(), Generous());
    std::string ann = Sent(live, "Ann", 500, Recording(1)),
                bob = Sent(live, "Bob", 400, Recording(4, 256 * 1024));
    EXPECT_NE(Json(live).find("\"name\":\"Ann\",\"country\":\"Peru\",\"score\":500,\"date\":"),
              std::string::npos);
    EXPECT_NE(Json(live).find("\"check\":\"no run\""), std::string::npos);

    auto stored = Upload(live, ann, Recording(1));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, "OK");
    EXPECT_EQ(Upload(live, ann, Recording(1))->body, "OK") << "the same recording again";
    // The game asks what became of it by its digest.
    auto asked = [&](const std::string& digest) {
        auto reply = live.Get("/cgi/version.pl?runstate&prg=Korvanta&d=" + digest);
        return std::to_string(reply->status) + " " + reply->body;
    };
    EXPECT_EQ(asked(scoreserver::Sha256Hex(Recording(1))), "200 OK|pending");
    EXPECT_EQ(asked(scoreserver::Sha256Hex(Recording(2))), "404 ERR|not found");
    EXPECT_EQ(asked("abc"), "400 ERR|d must be 64 lower-case hexadecimal digits");
    auto different = Upload(live, ann, Recording(2));
    EXPECT_EQ(different->status, 409);
    EXPECT_EQ(different->body, "ERR|a different recording is stored for that result");
    EXPECT_NE(Json(live).find("\"name\":\"Ann\",\"country\":\"Peru\",\"score\":500,\"date\":\"" +
                              std::string("2027-01-15") + "\",\"check\":\"pending\""),
              std::string::npos)
        << Json(live);

    struct Case {
        const char* what;
        std::string target;
        std::string body;
        int status;
    };
    std::string unspent = live.Check();
    const Case refused[] = {
        {"a check value no result spent", "?run&prg=Korvanta&p=" + unspent, Recording(3), 403},
        {"a made-up check value", "?run&prg=Korvanta&p=0123456789abcdef0123456789abcdef",
         Recording(3), 403},
        {"no check value", "?run&prg=Korvanta", Recording(3), 403},
        {"a check value with junk", "?run&prg=Korvanta&p=" + bob + "%00x", Recording(3), 403},
        {"another program", "?run&prg=Other&p=" + bob, Recording(3), 404},
        {"no recording", "?run&prg=Korvanta&p=" + bob, "", 400},
        {"a recording over 256 KiB", "?run&prg=Korvanta&p=" + bob, Recording(3, 256 * 1024 + 1),
         413},
        {"another recording than the submission named", "?run&prg=Korvanta&p=" + bob,
         Recording(4, 256 * 1024 - 1), 409},
    };
    httplib::Client client("127.0.0.1", live.port);
    for (const auto& c : refused) {
        auto reply = client.Post("/cgi/version.pl" + c.target, c.body, kType);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        EXPECT_EQ(reply->body.substr(0, 4), "ERR|") << c.what;
    }
    // A result an older game sent, without a player's key, takes no recording: nothing
    // would tell whose game it is.
    std::string legacy = live.Check();
    ASSERT_EQ(
        live.SubmitText(scores::SubmissionText("Old", 300, legacy, "Peru"))->body.substr(0, 2),
        "OK");
    auto noPlayer = Upload(live, legacy, Recording(6));
    EXPECT_EQ(noPlayer->status, 403);
    EXPECT_EQ(noPlayer->body, "ERR|a result sent without a player's key takes no recording");
    EXPECT_NE(Json(live).find("\"name\":\"Old\",\"country\":\"Peru\",\"score\":300,\"date\":"
                              "\"2027-01-15\",\"check\":\"not checked\"}"),
              std::string::npos);
    auto get = live.Get("/cgi/version.pl?run&prg=Korvanta&p=" + bob);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST");
    // Bob's value was never used up by the refusals: his recording, at the cap, is taken.
    EXPECT_EQ(Upload(live, bob, Recording(4, 256 * 1024))->body, "OK");

    // A day later a result takes no recording any more.
    std::string late = Sent(live, "Late", 100, Recording(5));
    live.now += 86400 + 1;
    auto tooLate = Upload(live, late, Recording(5));
    EXPECT_EQ(tooLate->status, 403);
    EXPECT_EQ(tooLate->body, "ERR|too late for a recording of that result");

    auto runs = live.storage->LatestRuns(10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(live.storage->QueueLength(), 2);
    // The queue as the operator sees it: both have waited since they came, a day ago.
    EXPECT_EQ(live.Get("/health")->body,
              "OK\nqueued runs: 2, the oldest waiting 86401 s, 0.0 hours of play, the run due "
              "first late by 86401 s\nverifiers: none in this process\n");
    std::string queue = live.Get("/metrics")->body;
    EXPECT_NE(queue.find("\nkorvanta_run_queue_length 2\n"), std::string::npos) << queue;
    EXPECT_NE(queue.find("\nkorvanta_run_queue_oldest_seconds 86401\n"), std::string::npos);
    // Requests are counted once their reply went out: the last may still be on its way.
    std::string metrics;
    for (int wait = 0; wait < 50 && metrics.find("too_late") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait ? 20 : 0));
        metrics = live.Get("/metrics")->body;
    }
    for (const char* line : {"korvanta_run_uploads_total{outcome=\"stored\"} 2",
                             "korvanta_run_uploads_total{outcome=\"resent\"} 1",
                             "korvanta_run_uploads_total{outcome=\"not_named\"} 1",
                             "korvanta_run_uploads_total{outcome=\"no_player\"} 1",
                             "korvanta_run_uploads_total{outcome=\"different\"} 1",
                             "korvanta_run_uploads_total{outcome=\"too_large\"} 1",
                             "korvanta_run_uploads_total{outcome=\"too_late\"} 1",
                             "korvanta_requests_total{route=\"run\",status=\"200\"} 3"})
        EXPECT_NE(metrics.find(std::string(line) + "\n"), std::string::npos) << line << metrics;
}

TEST_P(RunsTest, AVerifiedRunIsMarkedLinkedAndDownloadedAndNoOtherIs) {
    LiveService live(database.Location(), Generous());
    const std::string recording = Recording(7);
    std::map<std::string, std::string> values;
    for (const char* name : {"Good", "Cheat", "Other", "Waiting"})
        values[name] =
            Sent(live, name, 1000 - static_cast<long long>(values.size()) * 100, recording + name);
    ASSERT_EQ(live.Submit("Legacy", 600, "Peru")->body.substr(0, 2), "OK");
    for (const char* name : {"Good", "Cheat", "Other", "Waiting"})
        ASSERT_EQ(Upload(live, values[name], recording + name)->body, "OK") << name;
    std::string before = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0")->body;
    EXPECT_EQ(before.find("&#10003; verified"), std::string::npos);

    using scoreserver::CheckState;
    std::int64_t good = IdOf(live, "Good"), cheat = IdOf(live, "Cheat"),
                 other = IdOf(live, "Other"), waiting = IdOf(live, "Waiting");
    {
        // One run held by a verifier that lets go of it: it stays queued.
        auto holder = live.storage->OpenRunQueue();
        auto held = holder->Take();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->resultId, good) << "the oldest first";
        EXPECT_EQ(held->score, 1000);
        EXPECT_EQ(held->recording, recording + "Good");
        auto next = live.storage->OpenRunQueue()->Take();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->resultId, cheat) << "a held run is taken by no one else";
        holder->Release(*held);
    }
    Judge(live, {{good, CheckState::Verified},
                 {cheat, CheckState::Refused},
                 {other, CheckState::NotChecked},
                 {waiting, CheckState::Pending}});
    for (const auto& [name, state] : std::map<std::string, std::string>{
             {"Good", "verified"}, {"Cheat", "refused"}, {"Other", "not checked"}})
        EXPECT_EQ(live.Get("/cgi/version.pl?runstate&prg=Korvanta&d=" +
                           scoreserver::Sha256Hex(recording + name))
                      ->body,
                  "OK|" + state);
    ASSERT_TRUE(live.storage->Requeue(waiting, live.now));
    EXPECT_FALSE(live.storage->Requeue(IdOf(live, "Legacy"), live.now)) << "it has no run";

    // The page follows the verdicts at once: the mark in words, the link, the states.
    std::string page = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0")->body;
    std::string link = "href=\"../runs/" + std::to_string(good) + ".krun\"";
    EXPECT_NE(page.find(link), std::string::npos) << page;
    EXPECT_NE(page.find("title=\"The server replayed this run and reached this score\">&#10003; "
                        "verified</span>"),
              std::string::npos);
    size_t marks = 0;
    for (auto at = page.find("&#10003;"); at != std::string::npos;
         at = page.find("&#10003;", at + 1))
        ++marks;
    EXPECT_EQ(marks, 1u) << "only the verified run is marked";
    EXPECT_EQ(page.find("/runs/" + std::to_string(cheat) + ".krun"), std::string::npos);
    for (const char* words : {">refused<", ">not checked<", ">being checked<"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
    std::string json = Json(live);
    EXPECT_NE(json.find("\"name\":\"Good\",\"country\":\"Peru\",\"score\":1000,\"date\":"
                        "\"2027-01-15\",\"check\":\"verified\",\"run\":\"/runs/" +
                        std::to_string(good) + ".krun\",\"player\":\"" + players["Good"].Pk() +
                        "\"}"),
              std::string::npos)
        << json;
    for (const char* state : {"refused", "not checked", "pending"})
        EXPECT_NE(json.find(std::string("\"check\":\"") + state + "\""), std::string::npos)
            << state;

    auto download = live.Get("/runs/" + std::to_string(good) + ".krun");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, recording + "Good");
    EXPECT_EQ(download->get_header_value("Content-Type"), "application/x-korvanta-run");
    EXPECT_EQ(download->get_header_value("Content-Disposition"),
              "attachment; filename=\"korvanta-" + std::to_string(good) + ".krun\"");
    for (const std::string& path : std::vector<std::string>{
             "/runs/" + std::to_string(cheat) + ".krun", "/runs/" + std::to_string(other) + ".krun",
             "/runs/" + std::to_string(waiting) + ".krun", "/runs/999.krun",
             "/runs/0" + std::to_string(good) + ".krun",
             "/runs/" + std::to_string(good) + ".krun.x", "/runs/" + std::to_string(good),
             "/runs/-1.krun", "/runs/.krun", "/runs/99999999999999999999.krun"}) {
        auto missing = live.Get(path);
        ASSERT_TRUE(missing) << path;
        EXPECT_EQ(missing->status, 404) << path;
        EXPECT_EQ(missing->body, "ERR|not found") << path;
    }
    // A removed result takes its run with it.
    EXPECT_TRUE(live.storage->Remove(good));
    EXPECT_EQ(live.Get("/runs/" + std::to_string(good) + ".krun")->status, 404);
    EXPECT_EQ(live.storage->LatestRuns(10).size(), 3u);
}

TEST_P(RunsTest, RequireVerifiedShowsAndRanksOnlyVerifiedResults) {
    scoreserver::ServiceSettings settings = Generous();
    settings.requireVerified = true;
    LiveService live(database.Location(), settings);
    std::string top = Sent(live, "Top", 900, Recording(1));
    ASSERT_EQ(Upload(live, top, Recording(1))->body, "OK");
    ASSERT_EQ(Upload(live, Sent(live, "Low", 100, Recording(2)), Recording(2))->body, "OK");
    EXPECT_EQ(Json(live).find("\"name\""), std::string::npos) << "nothing verified yet";
    Judge(live, {{IdOf(live, "Top"), scoreserver::CheckState::Refused},
                 {IdOf(live, "Low"), scoreserver::CheckState::Verified}});
    std::string json = Json(live, "&country=peru");
    EXPECT_NE(json.find("\"verified_only\":true"), std::string::npos);
    EXPECT_NE(json.find("\"rank\":1,\"name\":\"Low\""), std::string::npos) << json;
    EXPECT_EQ(json.find("Top"), std::string::npos) << json;
    EXPECT_NE(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&period=week")
                  ->body.find("Only results whose run the server replayed"),
              std::string::npos);
    // A new result's rank is where it will stand once verified among each player's best:
    // Low, this player's, is ahead of another player's 50 but not of this player's own.
    scoretest::TestPlayer other;
    EXPECT_EQ(live.SubmitAs(other, "Mid", 500, "Peru", Recording(3)).reply->body, "OK|rank=1");
    EXPECT_EQ(live.SubmitAs(other, "Mid", 50, "Peru", Recording(3)).reply->body, "OK|rank=2");
    EXPECT_EQ(live.SubmitAs(players["Low"], "Low", 50, "Peru", Recording(3)).reply->body,
              "OK|rank=1");
}

INSTANTIATE_TEST_SUITE_P(Backends, RunsTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

// Uploads as a hostile client sends them: a body sent without a length that never ends
// closes the connection at the cap; five at once from one address find the fifth refused
// before its body is read; a declared length over the cap is refused without reading it.
TEST(RunUploads, BodiesCannotTakeTheServersMemory) {
    scoretest::FreshDatabase database(Backend::Sqlite);
    LiveService live(database.Location());
    const std::string head = "POST /cgi/version.pl?run&prg=Korvanta&p=" + std::string(32, 'a') +
                             " HTTP/1.1\r\nHost: x\r\n";
    {
        scoretest::RawConnection chunked(live.port);
        ASSERT_TRUE(chunked.Send(head + "Transfer-Encoding: chunked\r\n\r\n"));
        std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        bool open = true;
        for (int i = 0; i < 8 && open; ++i) open = chunked.Send(chunk);
        chunked.Read(2000);
        EXPECT_TRUE(!open || chunked.Closed()) << "512 KiB were taken";
    }
    std::vector<std::unique_ptr<scoretest::RawConnection>> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<scoretest::RawConnection>(live.port));
        ASSERT_TRUE(slow.back()->Send(head + "Content-Length: 5000\r\n\r\nxx"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    scoretest::RawConnection fifth(live.port);
    ASSERT_TRUE(fifth.Send(head + "Content-Length: 5000\r\n\r\n"));
    std::string busy = fifth.Read(2000);
    EXPECT_EQ(scoretest::StatusOf(busy), 503) << busy;
    slow.clear();
    scoretest::RawConnection huge(live.port);
    ASSERT_TRUE(huge.Send(head + "Content-Length: 100000000\r\n\r\n"));
    std::string refused = huge.Read(2000);
    EXPECT_EQ(scoretest::StatusOf(refused), 413) << refused;
    EXPECT_EQ(scoretest::BodyOf(refused), "ERR|recording too large");
    // The service goes on serving, and the uploads' count went back to nothing.
    EXPECT_EQ(live.Get("/health")->status, 200);
    scoretest::RawConnection after(live.port);
    ASSERT_TRUE(after.Send(head + "Content-Length: 3\r\n\r\nabc"));
    EXPECT_EQ(scoretest::StatusOf(after.Read(2000)), 403) << "an unknown check value";
}

} // namespace

namespace {

// A database whose idle transactions time out (an operator's setting) does not end a
// verifier's hold on its run while the verifier works.
TEST(RunQueueOnPostgres, AHoldOutlastsTheDatabasesIdleTransactionTimeOut) {
    KORVANTA_NEED_POSTGRES();
    scoretest::FreshDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.Ready());
    auto execute = [&](const char* sql) {
        PGconn* conn = PQconnectdb(database.Location().c_str());
        PGresult* result = PQexec(conn, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
    };
    execute("ALTER ROLE CURRENT_USER SET idle_in_transaction_session_timeout = '200ms'");
    {
        auto storage = scoreserver::OpenStorage(database.Location(), 1);
        storage->IssueCheck({"held", "net", 1000, 0, 1000});
        scoreserver::StoredResult slow{"Slow", "", 5, 1000};
        slow.origin = scoreserver::Origin::Issued;
        slow.pk = std::string(64, 'a');
        slow.game = 1;
        slow.issued = 900;
        slow.digest = scoreserver::Sha256Hex("bytes");
        ASSERT_TRUE(storage->SpendCheckAndStore("held", 0, slow).stored);
        ASSERT_EQ(storage->StoreRun({"held", "bytes", 1000, 0}),
                  scoreserver::UploadOutcome::Stored);
        auto queue = storage->OpenRunQueue();
        auto job = queue->Take();
        ASSERT_TRUE(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_NO_THROW(queue->Finish(*job, {scoreserver::CheckState::Verified, "slow", 1000}));
        EXPECT_EQ(storage->QueueLength(), 0);
    }
    execute("ALTER ROLE CURRENT_USER RESET idle_in_transaction_session_timeout");
}

} // namespace
