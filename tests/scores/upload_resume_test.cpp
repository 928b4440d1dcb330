// The real program and the real online client against a service on the loopback address
// that speaks docs/players.md: a game played with the game number the program kept is sent
// signed; its recording's upload is cut by SIGTERM (the service holds it, as a slow network
// would), and the next start of the program sends it, so the service gets the recording of
// the digest the player signed, and the program keeps it no longer. The same when the
// program is killed while the submission itself is on its way.
#include "core/files.h"
#include "scores/game_numbers.h"
#include "scores/kept_upload.h"
#include "scores/records_file.h"

#include "scores/player_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UploadResume : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("korvanta_upload_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // Every place of the table below nothing: the game's score, whatever it is, is
        // entered and offered to the service.
        THighScoreTable low = DefaultHighScores();
        for (auto& e : low) e.Score = -1;
        ASSERT_TRUE(WriteHighScoresFile(RealFiles(), root / "data/records.dat", low));
    }
    void TearDown() override {
        for (pid_t pid : running) Stop(pid);
        fs::remove_all(root);
    }

    // The program on the save folder, headless, with the options given, running until
    // stopped.
    pid_t Launch(std::vector<std::string> more) {
        std::vector<std::string> args = {(fs::current_path() / "korvanta").string(),
                                         "--headless",
                                         "--save-dir",
                                         root.string(),
                                         "--score-service",
                                         service.Url(),
                                         "--frames",
                                         "1000000000"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        running.push_back(pid);
        return pid;
    }

    // SIGTERM, as a logout or a shutdown sends it; the program's exit status.
    int Stop(pid_t pid) {
        std::erase(running, pid);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // SIGKILL, as a crash would end it: no shutdown path runs.
    void Kill(pid_t pid) {
        std::erase(running, pid);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    // The first start makes the player and keeps a game number for the next game.
    void MakePlayer() {
        const pid_t pid = Launch({});
        ASSERT_TRUE(Within(30s, [&] { return fs::exists(root / scores::kGameNumberFile); }));
        EXPECT_EQ(Stop(pid), 0);
    }

    // A game: Esc and YES leave it after a while, a name is typed, OK, and YES sends it.
    pid_t PlayAndSend() {
        std::ofstream(root / "keys.rec") << "300 down 1\n301 up 1\n"
                                            "310 mouse 0.453125 0.608333\n315 click\n"
                                            "330 text Ada\n340 down 28\n341 up 28\n"
                                            "350 down 208\n351 up 208\n360 down 208\n361 up 208\n"
                                            "370 down 28\n371 up 28\n390 click\n";
        return Launch({"--start", "--replay", (root / "keys.rec").string()});
    }

    static bool Within(std::chrono::seconds limit, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        return done();
    }

    std::vector<fs::path> KeptUploads() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / scores::kOutboxFolder, ec))
            files.push_back(e.path());
        return files;
    }

    fs::path root;
    PlayerService service;
    std::vector<pid_t> running;
};

TEST_F(UploadResume, AnUploadCutBySigtermIsCompletedAtTheNextStart) {
    ASSERT_TRUE(fs::exists(fs::current_path() / "korvanta")) << "build the korvanta program first";
    MakePlayer();
    service.HoldUploads();
    pid_t pid = PlayAndSend();
    ASSERT_TRUE(Within(60s, [&] { return service.UploadsBegun() == 1; }))
        << "the result was not sent: " << service.Ranked().size() << " ranked";
    const auto ranked = service.Ranked();
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].name, "Ada");
    EXPECT_EQ(ranked[0].pk.size(), 64u) << "signed by the player";
    EXPECT_FALSE(ranked[0].offline) << "the game took the number kept";
    ASSERT_EQ(KeptUploads().size(), 1u) << "kept while on its way";
    EXPECT_EQ(Stop(pid), 0);
    service.Release();
    EXPECT_TRUE(service.Uploads().empty());
    ASSERT_EQ(KeptUploads().size(), 1u) << "kept for the next start";
    EXPECT_EQ(KeptUploads()[0].stem(), ranked[0].digest);

    pid = Launch({});
    ASSERT_TRUE(Within(30s, [&] { return service.Uploads().size() == 1; }));
    EXPECT_EQ(service.Uploads()[0].digest, ranked[0].digest);
    EXPECT_TRUE(Within(30s, [&] { return KeptUploads().empty(); })) << "no longer kept";
    EXPECT_EQ(Stop(pid), 0);
    EXPECT_EQ(service.Ranked().size(), 1u) << "the result itself went once";

    // The recording is the player's game: the rules alone replay it from the number issued
    // to that key.
    const std::string verify = "'" + (fs::current_path() / "korvanta-verify").string() + "' '" +
                               (root / "data/last.krun").string() + "'";
    std::string said;
    if (FILE* out = ::popen(verify.c_str(), "r")) {
        char buffer[1024];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) said.append(buffer, n);
        ::pclose(out);
    }
    EXPECT_NE(said.find("\"verdict\":\"verified\""), std::string::npos) << said;
    EXPECT_NE(said.find("\"origin\":\"issued\",\"pk\":\"" + ranked[0].pk +
                        "\",\"game\":" + std::to_string(ranked[0].game) + ","),
              std::string::npos)
        << said;
}

// Killed while the service has the submission but has not answered it: the result is
// ranked, and the recording, kept before the submission went, goes at the next start.
TEST_F(UploadResume, AKillWhileTheSubmissionIsOnItsWayKeepsTheRecording) {
    ASSERT_TRUE(fs::exists(fs::current_path() / "korvanta")) << "build the korvanta program first";
    MakePlayer();
    service.HoldSubmissions();
    pid_t pid = PlayAndSend();
    ASSERT_TRUE(Within(60s, [&] { return service.SubmissionsBegun() == 1; }));
    ASSERT_EQ(KeptUploads().size(), 1u) << "kept before the submission went";
    Kill(pid);
    service.Release();
    ASSERT_TRUE(Within(30s, [&] { return service.Ranked().size() == 1; }));
    const auto ranked = service.Ranked();
    EXPECT_EQ(KeptUploads()[0].stem(), ranked[0].digest);
    EXPECT_TRUE(service.Uploads().empty());

    pid = Launch({});
    ASSERT_TRUE(Within(30s, [&] { return service.Uploads().size() == 1; }));
    EXPECT_EQ(service.Uploads()[0].digest, ranked[0].digest);
    EXPECT_TRUE(Within(30s, [&] { return KeptUploads().empty(); })) << "no longer kept";
    EXPECT_EQ(Stop(pid), 0);
}

} // namespace
