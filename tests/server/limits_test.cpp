// The verifier's child process and its limits, shown with a small program of the tests' own
// (fixtures/limits_fixture.cpp) in the verifier's place: what the child may reach, and how
// a child that hangs, spins, takes memory, crashes or floods its output is judged, and
// that the service serves on meanwhile. What korvanta-verify itself says of real runs is
// tested with the real program (verify_runs_test.cpp).
#include "child_runner.h"
#include "server_fixture.h"
#include "server_process.h"
#include "verdict.h"
#include "verifiers.h"

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>

namespace {

using scoreserver::CheckState;
using scoreserver::ChildLimits;
using scoreserver::ChildOutcome;
using scoreserver::Sandbox;

// The sandbox the service gives the fixture, probed once.
const Sandbox& FixtureSandbox() {
    static const Sandbox sandbox = [] {
        scoreserver::SandboxSettings settings;
        settings.program = KORVANTA_LIMITS_FIXTURE;
        return Sandbox::Prepare(settings);
    }();
    return sandbox;
}

// The fixture given `script` on its input, as a verifier is given a recording.
ChildOutcome RunFixture(const std::string& script, const ChildLimits& limits,
                        const Sandbox& sandbox = FixtureSandbox()) {
    scoretest::TempFolder folder;
    std::atomic<bool> stop{false};
    return scoreserver::RunLimited({KORVANTA_LIMITS_FIXTURE, "-"}, script, folder.File(""), limits,
                                   sandbox, 0, stop);
}

ChildLimits Tight() {
    ChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallSeconds = 2;
    limits.memoryBytes = 256ull << 20;
    return limits;
}

TEST(ChildLimits, EachWayAChildEndsIsJudged) {
    struct Case {
        const char* what;
        std::string script;
        std::int64_t stored;
        std::optional<CheckState> state; // nullopt: no verdict, the run waits
        const char* detail;              // part of the verdict's detail, or of the problem
    };
    const std::string verified = "{\"verdict\":\"verified\",\"claimed_score\":5,\"score\":5}";
    const Case cases[] = {
        {"verified", "say 0 " + verified, 5, CheckState::Verified, "\"score\":5"},
        {"another score stored", "say 0 " + verified, 6, CheckState::Refused, "stored 6"},
        {"the claim is not what replayed",
         "say 0 {\"verdict\":\"verified\",\"claimed_score\":9,\"score\":5}", 5, CheckState::Refused,
         "scores differ"},
        {"no scores", "say 0 {\"verdict\":\"verified\"}", 5, CheckState::Refused, "differ"},
        {"diverged", "say 1 {\"verdict\":\"diverged at frame 812\",\"score\":5}", 5,
         CheckState::Refused, "diverged at frame 812"},
        {"invalid", "say 1 {\"verdict\":\"invalid: not a recording\"}", 5, CheckState::Refused,
         "invalid: not a recording"},
        {"another version", "say 1 {\"verdict\":\"other version\",\"version\":\"9.9\"}", 5,
         CheckState::NotChecked, "other version"},
        {"verified but exit 1", "say 1 " + verified, 5, CheckState::Refused, "not understood"},
        {"another version but exit 0", "say 0 {\"verdict\":\"other version\"}", 5,
         CheckState::Refused, "not understood"},
        {"an unknown verdict", "say 1 {\"verdict\":\"fine\"}", 5, CheckState::Refused,
         "not understood"},
        {"no JSON", "say 0 verified", 5, CheckState::Refused, "not understood"},
        {"an unknown exit", "say 3 " + verified, 5, CheckState::Refused, "exit 3"},
        {"could not read the file", "say 2 {}", 5, std::nullopt, "could not read"},
        {"spins", "spin", 5, CheckState::Refused, "CPU time"},
        {"hangs", "sleep", 5, CheckState::Refused, "out of time"},
        {"takes memory", "allocate", 5, CheckState::Refused, "crashed"},
        {"crashes", "crash", 5, CheckState::Refused, "crashed (SIGSEGV)"},
        {"floods", "flood", 5, CheckState::Refused, "more than 4096 bytes"},
    };
    std::map<std::string, ChildOutcome> outcomes;
    for (const auto& c : cases) {
        ChildOutcome& outcome = outcomes[c.what] = RunFixture(c.script, Tight());
        EXPECT_LT(outcome.wallSeconds, 4) << c.what;
        auto judged = scoreserver::Judge(outcome, c.stored, Tight(), 1000);
        ASSERT_EQ(judged.verdict.has_value(), c.state.has_value()) << c.what << judged.problem;
        std::string said = judged.verdict ? judged.verdict->detail : judged.problem;
        if (judged.verdict) {
            EXPECT_EQ(judged.verdict->state, *c.state) << c.what << ": " << said;
        }
        EXPECT_NE(said.find(c.detail), std::string::npos) << c.what << ": " << said;
    }
    // The limits held: the memory stayed within its cap, the output within its own.
    EXPECT_EQ(outcomes["takes memory"].end, ChildOutcome::End::Signalled);
    EXPECT_LT(outcomes["takes memory"].peakKiB, 300 * 1024);
    EXPECT_LE(outcomes["floods"].output.size(), 4096u);
    EXPECT_GE(outcomes["spins"].cpuSeconds, 0.9);
    EXPECT_GE(outcomes["hangs"].wallSeconds, 1.9);
}

TEST(ChildLimits, AProgramThatCannotStartIsNoVerdict) {
    std::atomic<bool> stop{false};
    scoretest::TempFolder folder;
    for (const char* program : {"/nonexistent/korvanta-verify", "korvanta-verify"}) {
        auto outcome = scoreserver::RunLimited({program, "-"}, "", folder.File(""), Tight(),
                                               Sandbox(), 0, stop);
        EXPECT_EQ(outcome.end, ChildOutcome::End::NotStarted) << program;
        auto judged = scoreserver::Judge(outcome, 5, Tight(), 1000);
        EXPECT_FALSE(judged.verdict) << program;
        EXPECT_NE(judged.problem.find("did not start"), std::string::npos) << judged.problem;
    }
}

// The child finds only its three standard descriptors (not one the server left open without
// close-on-exec), a root holding nothing but what its exec needs, and none of the server's
// environment. What it may not do is shown by a hostile verifier (sandbox_test.cpp).
TEST(ChildLimits, TheChildSeesNothingOfTheServers) {
    int leaked = ::open("/dev/null", O_RDONLY); // no O_CLOEXEC
    setenv("KORVANTA_TEST_SECRET", "hidden", 1);
    ChildOutcome seen = RunFixture("report", Tight());
    unsetenv("KORVANTA_TEST_SECRET");
    ::close(leaked);
    ASSERT_EQ(seen.end, ChildOutcome::End::Exited) << seen.error;
    EXPECT_NE(seen.output.find("\"descriptors\":3,"), std::string::npos) << seen.output;
    EXPECT_EQ(seen.output.find("KORVANTA_TEST_SECRET"), std::string::npos) << seen.output;
    EXPECT_NE(seen.output.find("LC_ALL=C"), std::string::npos) << seen.output;
    const auto& grant = FixtureSandbox().Grant();
    // The test machines (root in CI, or a kernel with user namespaces) grant a view.
    ASSERT_TRUE(grant.Has(scoreserver::SandboxPart::EmptyView)) << grant.Describe();
    auto root = seen.output.find("\"root\":\"");
    ASSERT_NE(root, std::string::npos) << seen.output;
    std::string names = seen.output.substr(root + 8, seen.output.find('"', root + 8) - root - 8);
    // The fixture is bound at its own path, so that path's first folder is seen (a build
    // under /tmp shows "tmp" holding only the fixture).
    const auto fixture = std::filesystem::path(KORVANTA_LIMITS_FIXTURE).relative_path();
    const std::string own = fixture.begin()->string();
    for (const char* host : {"etc", "tmp", "proc", "dev", "home", "root", "var", "run", "sys"}) {
        if (host == own) continue;
        EXPECT_EQ(("," + names + ",").find(std::string(",") + host + ","), std::string::npos)
            << host << " in " << names;
    }
}

TEST(ChildLimits, AStoppingServerKillsItsChildAtOnce) {
    scoretest::TempFolder folder;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    ChildLimits limits;
    limits.wallSeconds = 30;
    auto outcome = scoreserver::RunLimited({KORVANTA_LIMITS_FIXTURE, "-"}, "sleep", folder.File(""),
                                           limits, FixtureSandbox(), 0, stop);
    stopper.join();
    EXPECT_EQ(outcome.end, ChildOutcome::End::Stopped);
    EXPECT_LT(outcome.wallSeconds, 2);
    EXPECT_FALSE(scoreserver::Judge(outcome, 5, limits, 1000).verdict);
}

// The service's own verifier workers on runs that hang, crash and take memory: each run is
// refused, a run the verifier could not read is tried again and then refused, the good one
// is verified, and the service answers throughout.
TEST(VerifierWorkers, RunsThatBreakTheirVerifierAreRefusedAndTheServiceServesOn) {
    scoretest::FreshDatabase database(scoretest::Backend::Sqlite);
    scoreserver::ServiceSettings service;
    service.uploads.perWindow = 100;
    scoretest::LiveService live(database.Location(), service);
    scoreserver::VerifierSettings settings;
    settings.program = KORVANTA_LIMITS_FIXTURE;
    settings.limits = Tight();
    settings.sandbox = FixtureSandbox();
    settings.workers = 2;
    settings.poll = std::chrono::milliseconds(50);
    settings.backoff = std::chrono::milliseconds(50);
    std::mutex logMutex;
    std::vector<std::string> log;
    scoreserver::Metrics metrics;
    scoreserver::Verifiers verifiers(*live.storage, settings, metrics,
                                     [&](const std::string& line) {
                                         std::lock_guard lock(logMutex);
                                         log.push_back(line);
                                     });
    // Each a player's game; the good one's verifier speaks of that game.
    const scoretest::TestPlayer good;
    const scoretest::GameTicket goodGame = live.Game(good);
    const std::map<std::string, std::string> scripts = {
        {"Hang", "sleep"},
        {"Greedy", "allocate"},
        {"Crash", "crash"},
        {"Unread", "say 2 {}"},
        {"Good", "say 0 {\"verdict\":\"verified\",\"claimed_score\":5,\"score\":5,"
                 "\"origin\":\"issued\",\"pk\":\"" +
                     good.Pk() + "\",\"game\":" + std::to_string(goodGame.game) +
                     ",\"issued\":" + std::to_string(goodGame.issued) + ",\"game_signature\":\"" +
                     goodGame.signature + "\",\"played_ms\":3000}"},
    };
    for (const auto& [name, script] : scripts) {
        const scoretest::TestPlayer other;
        const auto& player = name == "Good" ? good : other;
        auto sent = live.SubmitAs(player, name, 5, "", script,
                                  name == "Good" ? std::optional(goodGame) : std::nullopt);
        ASSERT_EQ(sent.reply->body.substr(0, 2), "OK") << sent.reply->body;
        ASSERT_EQ(live.Upload(sent.p, script)->body, "OK");
    }
    verifiers.Wake();
    auto start = scoretest::SteadyClock::now();
    std::string json;
    while (scoretest::SecondsSince(start) < 20) {
        EXPECT_EQ(live.Get("/health")->status, 200);
        json = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json")->body;
        if (json.find("pending") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    verifiers.Stop();
    for (const char* name : {"Hang", "Greedy", "Crash", "Unread"})
        EXPECT_NE(json.find(std::string("\"name\":\"") + name +
                            "\",\"country\":\"\",\"score\":5,\"date\":\"2027-01-15\","
                            "\"check\":\"refused\""),
                  std::string::npos)
            << name << "\n"
            << json;
    EXPECT_NE(json.find("\"name\":\"Good\",\"country\":\"\",\"score\":5,\"date\":\"2027-01-15\","
                        "\"check\":\"verified\""),
              std::string::npos)
        << json;
    std::string all;
    for (const auto& line : log) all += line + "\n";
    EXPECT_NE(all.find("put back in the queue: the verifier could not read"), std::string::npos)
        << all;
    EXPECT_NE(all.find("(3 tries)"), std::string::npos) << all;
    EXPECT_NE(all.find("ran out of time"), std::string::npos) << all;
    EXPECT_NE(metrics.Text().find("korvanta_verifications_total{state=\"refused\"} 4"),
              std::string::npos);
}

} // namespace
