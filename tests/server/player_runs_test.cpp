// Runs the real game played on game numbers the service issued, sent as their players' games
// and replayed by the real korvanta-verify, on both databases, with the service's clock in
// the test's hand: a player's run is verified; the same recording sent by another player,
// with pause frames inserted, with its key rewritten, or a day later, never is; and a run
// longer than the time since its number was issued is refused.
#include "game_runs.h"
#include "players.h"
#include "server_fixture.h"
#include "server_process.h"
#include "verifiers.h"

#include <fstream>

namespace {

using scoretest::GameRun;
using scoretest::GameTicket;
using scoretest::TestPlayer;

scoreserver::ServiceSettings Settings() {
    scoreserver::ServiceSettings settings = scoretest::Generous();
    // One key for every run of the tests: the same numbers give the same games, played once.
    settings.signingKey = std::make_shared<const scoreserver::SigningKey>(
        scoreserver::SigningKey::FromSeed(TestPlayer::Padded("the service")));
    return settings;
}

scoreserver::VerifierSettings RealVerifier() {
    scoreserver::VerifierSettings settings;
    settings.program = KORVANTA_VERIFY_PATH;
#ifdef KORVANTA_SANITIZED
    settings.limits.memoryBytes = 0;
#endif
    settings.workers = 2;
    settings.poll = std::chrono::milliseconds(50);
    return settings;
}

class PlayerRunsTest : public scoretest::OnEachDatabase {
  protected:
    // A check, the player's submission and its recording's upload, at the service's `now`.
    void Send(const TestPlayer& player, const GameTicket& ticket, const std::string& name,
              long long score, const std::string& recording) {
        auto sent = live.SubmitAs(player, name, score, "Peru", recording, ticket);
        ASSERT_TRUE(sent.reply);
        ASSERT_EQ(sent.reply->body.substr(0, 2), "OK") << name << ": " << sent.reply->body;
        ASSERT_EQ(live.Upload(sent.p, recording)->body, "OK") << name;
        ids[name] = live.storage->Latest(1).at(0).id;
    }
    // The result's state once the verifiers have judged it, and what they said.
    std::pair<std::string, std::string> Judged(const std::string& name) {
        auto start = scoretest::SteadyClock::now();
        while (scoretest::SecondsSince(start) < 30) {
            for (const auto& run : live.storage->LatestRuns(100))
                if (run.resultId == ids[name] && run.state != scoreserver::CheckState::Pending)
                    return {std::string(scoreserver::CheckStateName(run.state)), run.verdict};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {"pending", ""};
    }

    scoretest::LiveService live{database.Location(), Settings()};
    scoreserver::Metrics metrics;
    scoreserver::Verifiers verifiers{*live.storage, RealVerifier(), metrics,
                                     [](const std::string&) {}};
    std::map<std::string, std::int64_t> ids;
    const TestPlayer ada{"Ada"}, eve{"Eve"};
};

TEST_P(PlayerRunsTest, ARunCountsForThePlayerWhoPlayedItAndForNoOtherEver) {
    const GameTicket adaGame = live.Game(ada);
    const GameRun played = scoretest::PlayedGameOf(ada, adaGame);
    ASSERT_GT(played.score, 0);
    live.now += 120;
    Send(ada, adaGame, "Ada", played.score, played.recording);
    EXPECT_EQ(Judged("Ada").first, "verified") << Judged("Ada").second;

    // Eve takes the recording the page links and sends it as her own, on a number of hers.
    auto download = live.Get("/runs/" + std::to_string(ids["Ada"]) + ".krun");
    ASSERT_EQ(download->status, 200);
    ASSERT_EQ(download->body, played.recording);
    const std::string paused = scoretest::WithPause(played.recording, 400);
    ASSERT_NE(paused, played.recording);
    RunFileRead rewritten = DecodeRunFile(std::span(
        reinterpret_cast<const uint8_t*>(played.recording.data()), played.recording.size()));
    ASSERT_TRUE(rewritten.run);
    GameTicket eveGame = live.Game(eve);
    std::copy(eve.PublicKey().begin(), eve.PublicKey().end(), rewritten.run->origin.player.begin());
    rewritten.run->origin.number.number = static_cast<std::uint64_t>(eveGame.game);
    rewritten.run->origin.number.issued = static_cast<std::uint64_t>(eveGame.issued);
    auto eveSignature = scoreserver::FromHex(eveGame.signature, 64);
    std::copy(eveSignature->begin(), eveSignature->end(),
              rewritten.run->origin.number.service.begin());
    const auto bytes = EncodeRunFile(*rewritten.run);
    const std::string asEves(bytes.begin(), bytes.end());
    live.now += 120;
    struct Theft {
        const char* name;
        std::string recording;
        GameTicket ticket;
        const char* why;
    };
    const Theft thefts[] = {
        {"Eve", played.recording, live.Game(eve), "the recording is of another player's game"},
        {"Evepause", paused, live.Game(eve), "the recording is of another player's game"},
        {"Evekey", asEves, eveGame, "the seed is not this game's"},
    };
    for (const auto& theft : thefts) {
        live.now += 1;
        Send(eve, theft.ticket, theft.name, played.score, theft.recording);
    }
    // The pause alone leaves a game that replays to its score.
    scoretest::TempFolder folder;
    {
        std::ofstream file(folder.File("paused.krun"), std::ios::binary);
        file << paused;
    }
    scoretest::ChildProcess verify({KORVANTA_VERIFY_PATH, folder.File("paused.krun")},
                                   folder.File("paused.json"));
    EXPECT_EQ(verify.Wait(60), 0) << scoretest::ReadFile(folder.File("paused.json"));
    for (const auto& theft : thefts) {
        auto [state, verdict] = Judged(theft.name);
        EXPECT_EQ(state, "refused") << theft.name << ": " << verdict;
        EXPECT_NE(verdict.find(theft.why), std::string::npos) << theft.name << ": " << verdict;
    }

    // A day later: Eve's fresh number does not help, Ada's number ranks once, and is hers
    // alone.
    live.now += 86400;
    Send(eve, live.Game(eve), "Evelater", played.score, played.recording);
    EXPECT_EQ(Judged("Evelater").first, "refused");
    auto again = live.SubmitAs(ada, "Ada", played.score, "Peru", played.recording, adaGame);
    EXPECT_EQ(again.reply->status, 409);
    EXPECT_EQ(again.reply->body, "ERR|that game was ranked already");
    auto borrowed = live.SubmitAs(eve, "Evenum", played.score, "Peru", played.recording, adaGame);
    EXPECT_EQ(borrowed.reply->status, 403);
    EXPECT_EQ(borrowed.reply->body,
              "ERR|the game number was not issued by this service to this player");

    std::string json =
        live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json&view=all")->body;
    EXPECT_EQ(json.find("\"check\":\"verified\""), json.rfind("\"check\":\"verified\""))
        << "one verified run: Ada's\n"
        << json;
    EXPECT_NE(json.find("\"name\":\"Ada\",\"country\":\"Peru\",\"score\":" +
                        std::to_string(played.score)),
              std::string::npos);
}

TEST_P(PlayerRunsTest, ARunLongerThanTheTimeSinceItsNumberWasIssuedIsRefused) {
    // Four hours of play sent ten seconds after the number came, or any game sent before it
    // could have been played: the service's own clock says so, whatever the player's says.
    const GameTicket early = live.Game(ada);
    const GameRun quick = scoretest::PlayedGameOf(ada, early);
    ASSERT_GT(quick.playedMs, 20000) << "a game of some length";
    live.now += 10;
    Send(ada, early, "Ada", quick.score, quick.recording);
    auto [state, verdict] = Judged("Ada");
    EXPECT_EQ(state, "refused");
    EXPECT_NE(verdict.find("played for " + std::to_string(quick.playedMs / 1000) +
                           " s, longer than the 10 s from the game number's issue to the "
                           "submission"),
              std::string::npos)
        << verdict;

    // Sent within the few seconds' grace of its length, it counts.
    const GameTicket later = live.Game(ada);
    const GameRun played = scoretest::PlayedGameOf(ada, later);
    live.now += played.playedMs / 1000 - 3;
    Send(ada, later, "Ada", played.score, played.recording);
    EXPECT_EQ(Judged("Ada").first, "verified") << Judged("Ada").second;
}

// The daily run with the real game and the real verifier: two players on the day's one
// seed, their first attempts ranked and a second one practice, all verified; the day's runs
// are given out once the day is over, and never as another player's.
TEST_P(PlayerRunsTest, TwoPlayersPlayTheDaysLevelsAndTheirFirstAttemptsRank) {
    const scoretest::DailyTicket adaFirst = live.Daily(ada), eveFirst = live.Daily(eve);
    ASSERT_EQ(adaFirst.seed, eveFirst.seed);
    ASSERT_EQ(adaFirst.attempt, "ranked");
    ASSERT_EQ(eveFirst.attempt, "ranked");
    const GameRun adas = scoretest::PlayedDailyGameOf(ada, adaFirst);
    const GameRun eves = scoretest::PlayedDailyGameOf(eve, eveFirst);
    ASSERT_GT(adas.score, 0);
    live.now += adas.playedMs / 1000 + 10;
    auto send = [&](const TestPlayer& player, const scoretest::DailyTicket& ticket,
                    const std::string& name, const GameRun& run) {
        auto sent = live.SubmitDaily(player, ticket, name, run.score, run.recording);
        ASSERT_EQ(sent.reply->body.substr(0, 2), "OK") << name << ": " << sent.reply->body;
        ASSERT_EQ(live.Upload(sent.p, run.recording)->body, "OK") << name;
        ids[name] = live.storage->Latest(1).at(0).id;
    };
    send(ada, adaFirst, "Ada", adas);
    send(eve, eveFirst, "Eve", eves);
    // Ada again: practice. Eve sends Ada's recording as her practice game: not hers.
    const scoretest::DailyTicket adaAgain = live.Daily(ada), evePractice = live.Daily(eve);
    EXPECT_EQ(adaAgain.attempt, "practice");
    const GameRun again = scoretest::PlayedDailyGameOf(ada, adaAgain);
    live.now += again.playedMs / 1000 + 10;
    send(ada, adaAgain, "Adaagain", again);
    send(eve, evePractice, "Evecopy", adas);
    for (const char* name : {"Ada", "Eve", "Adaagain"})
        EXPECT_EQ(Judged(name).first, "verified") << name << ": " << Judged(name).second;
    auto [copied, why] = Judged("Evecopy");
    EXPECT_EQ(copied, "refused");
    EXPECT_NE(why.find("the recording is of another player's game"), std::string::npos) << why;
    EXPECT_NE(Judged("Ada").second.find("\"origin\":\"daily\",\"pk\":\"" + ada.Pk()),
              std::string::npos)
        << Judged("Ada").second;
    EXPECT_NE(Judged("Ada").second.find("\"day\":\"" + adaFirst.day +
                                        "\",\"daily_seed\":" + std::to_string(adaFirst.seed)),
              std::string::npos)
        << Judged("Ada").second;

    std::string board =
        live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&daily=today&format=json")->body;
    EXPECT_NE(board.find("\"name\":\"Ada\""), std::string::npos) << board;
    EXPECT_NE(board.find("\"name\":\"Eve\""), std::string::npos) << board;
    EXPECT_EQ(board.find("Adaagain"), std::string::npos) << "practice is not ranked";
    EXPECT_EQ(board.find("\"run\""), std::string::npos) << "no run to watch yet";
    const std::string path = "/runs/" + std::to_string(ids["Ada"]) + ".krun";
    EXPECT_EQ(live.Get(path)->status, 403);
    live.now = scoreserver::PeriodEnd(scoreserver::Period::Day, live.now);
    auto served = live.Get(path);
    ASSERT_EQ(served->status, 200);
    EXPECT_EQ(served->body, adas.recording);
}

INSTANTIATE_TEST_SUITE_P(Backends, PlayerRunsTest,
                         testing::Values(scoretest::Backend::Sqlite, scoretest::Backend::Postgres),
                         scoretest::BackendName);

} // namespace
