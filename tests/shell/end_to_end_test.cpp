// The real program restarting itself: a headless korvanta plays, Alt+Enter comes from a
// recording, and a second process must come up in the other display mode with the game
// where the first one left it.
#include "core/files.h"
#include "core/game_state.h"
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A number of the state dump ("key": value); nothing when the key is missing.
std::optional<long long> Field(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const auto at = json.find(tag);
    if (at == std::string::npos) return std::nullopt;
    try {
        return std::stoll(json.substr(at + tag.size()));
    } catch (...) {
        return std::nullopt;
    }
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("korvanta_e2e_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The build's pictures and sounds, but a data folder of its own for the files the
        // game writes.
        fs::create_directories(root / "data");
        for (const auto& entry : fs::directory_iterator(fs::current_path() / "data")) {
            const std::string name = entry.path().filename().string();
            // The player's files a game run from the build folder left there (its lock
            // among them, which a game running there now holds) are not the game's data.
            if (name.find(".dat") != std::string::npos || name.ends_with(".lock") ||
                name.ends_with(".krun"))
                continue;
            fs::create_symlink(entry.path(), root / "data" / name);
        }
        fs::create_directory_symlink(fs::current_path() / "sound", root / "sound");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(EndToEnd, AltEnterRestartsTheProgramInTheOtherModeAndPlaysOn) {
    const fs::path exe = fs::current_path() / "korvanta";
    ASSERT_TRUE(fs::exists(exe)) << "build the korvanta program first";
    // Walk and shoot for a while, then Alt+Enter (scan codes 56 and 28).
    std::ofstream(root / "keys.txt") << "5 down 205\n5 down 29\n40 up 29\n70 up 205\n"
                                        "100 down 56\n101 down 28\n";
    const fs::path dump = root / "state.json";
    std::vector<std::string> args = {exe.string(),   "--headless", "--start",
                                     "--windowed",   "--seed",     "5",
                                     "--frames",     "300",        "--data",
                                     root.string(),  "--replay",   (root / "keys.txt").string(),
                                     "--dump-state", dump.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string before = ReadText(dump);
    ASSERT_EQ(Field(before, "pid"), first) << before;
    EXPECT_EQ(Field(before, "state"), 2) << before;
    EXPECT_LT(Field(before, "frames").value_or(300), 300) << "the first run ended at Alt+Enter";
    EXPECT_GT(Field(before, "scroll_distance").value_or(0), 0) << before;
    EXPECT_EQ(ReadText(root / "data/settings.dat")[0], 0) << "the mode was flipped";

    // The second process runs its own 300 frames and writes the dump again at its end.
    std::string after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        after = ReadText(dump);
        const auto pid = Field(after, "pid");
        if (pid && *pid != first) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto second = Field(after, "pid");
    ASSERT_TRUE(second && *second != first) << "no second process reported: " << after;
    EXPECT_EQ(Field(after, "restarted"), 1) << after;
    EXPECT_EQ(Field(after, "windowed"), 0) << after;
    EXPECT_EQ(Field(after, "state"), 2) << after;
    EXPECT_EQ(Field(after, "frames"), 300) << "the frame budget travelled: " << after;
    for (const char* key : {"level", "score", "lives", "scroll_distance"})
        EXPECT_EQ(Field(after, key), Field(before, key)) << key << "\n" << before << after;
    // The restart record stays for a crash of the game it resumed, paused; the second
    // process ends without a third.
    const auto record = ReadFileBytes(root / "data/boss.dat", kRestartRecordSize);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)[1], gsPaused);
    for (int i = 0; i < 50 && ::kill(static_cast<pid_t>(*second), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(::kill(static_cast<pid_t>(*second), 0), 0) << "the second process has ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Field(ReadText(dump), "pid"), second) << "no third process";
}

// A second copy on the same save folder says so and exits without touching a file while the
// first runs; once the first was killed outright, a copy starts as ever: the lock died with it.
TEST_F(EndToEnd, ASecondCopyOnTheSameSaveFolderExitsAndAKilledCopyLeavesItFree) {
    const fs::path exe = fs::current_path() / "korvanta";
    ASSERT_TRUE(fs::exists(exe)) << "build the korvanta program first";
    auto spawn = [&](const std::string& frames, const fs::path& err) {
        std::vector<std::string> args = {exe.string(), "--headless", "--frames",
                                         frames,       "--data",     root.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    auto exitCode = [](pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    auto listing = [&] {
        std::string files;
        for (const auto& e : fs::directory_iterator(root / "data"))
            if (e.is_regular_file())
                files += e.path().filename().string() + " " + std::to_string(e.file_size()) + " " +
                         std::to_string(e.last_write_time().time_since_epoch().count()) + "\n";
        return files;
    };

    const pid_t first = spawn("100000000", root / "first.err");
    // The first has taken the folder once it has written its settings.
    for (int i = 0; i < 100 && !fs::exists(root / "data/settings.dat"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string before = listing();
    EXPECT_EQ(exitCode(spawn("10", root / "second.err")), 1);
    EXPECT_NE(ReadText(root / "second.err").find("already running with the save folder"),
              std::string::npos)
        << ReadText(root / "second.err");
    EXPECT_EQ(listing(), before) << "the second copy touched no file";

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_EQ(exitCode(spawn("10", root / "third.err")), 0) << ReadText(root / "third.err");
}

} // namespace
