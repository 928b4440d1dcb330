// Run recordings the real game makes: korvanta, headless, plays a seeded game by a list of
// keys to its end (Exit To Menu, YES) and leaves the recording in its save folder's
// data/last.krun; the real korvanta-verify says what score it claims. Each made once for
// the whole test program.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#ifndef KORVANTA_GAME_PATH
#error "the server's recording tests need the game (KORVANTA_GAME_PATH)"
#endif

namespace scoretest {

struct GameRun {
    std::string recording;
    long long score = -1;  // what the recording claims
    long long frames = -1; // what the verifier replayed
};

// The options korvanta-scores needs to run the verifier this build made.
inline std::vector<std::string> VerifierOptions() {
#ifdef KORVANTA_SANITIZED
    return {"--verifier", KORVANTA_VERIFY_PATH, "--verify-memory", "0"};
#else
    return {"--verifier", KORVANTA_VERIFY_PATH};
#endif
}

// The game played with seed `seed` by the keys in `keys` for at most `frames` frames, then
// left (Esc, Enter); made once for each name.
inline GameRun Played(const std::string& name, int seed, const std::string& keys, int frames) {
    static std::mutex mutex;
    static std::map<std::string, GameRun> made;
    std::lock_guard lock(mutex);
    if (auto found = made.find(name); found != made.end()) return found->second;
    char pattern[] = "/tmp/korvanta-game-run-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder / "save" / "data");
    std::ofstream(folder / "keys.rec") << keys;
    GameRun run;
    ChildProcess game({KORVANTA_GAME_PATH, "--headless", "--start", "--seed", std::to_string(seed),
                       "--replay", (folder / "keys.rec").string(), "--frames",
                       std::to_string(frames), "--save-dir", (folder / "save").string()},
                      (folder / "game.log").string());
    EXPECT_EQ(game.Wait(600), 0) << ReadFile((folder / "game.log").string());
    run.recording = ReadFile((folder / "save" / "data" / "last.krun").string());
    ChildProcess verify({KORVANTA_VERIFY_PATH, (folder / "save" / "data" / "last.krun").string()},
                        (folder / "verify.json").string());
    EXPECT_EQ(verify.Wait(600), 0) << ReadFile((folder / "verify.json").string());
    std::string said = ReadFile((folder / "verify.json").string());
    auto at = said.find("\"claimed_score\":");
    if (at != std::string::npos) run.score = std::atoll(said.c_str() + at + 16);
    at = said.find("\"frames\":");
    if (at != std::string::npos) run.frames = std::atoll(said.c_str() + at + 9);
    EXPECT_FALSE(run.recording.empty()) << name;
    EXPECT_GE(run.score, 0) << said;
    std::filesystem::remove_all(folder);
    return made[name] = run;
}

inline GameRun PlayedGame(int seed) {
    // Fire held; walk right in stretches, each ending in a jump; then Esc, Enter.
    std::ostringstream keys;
    keys << "5 down 29\n";
    int frame = 10;
    for (int i = 0; i < 60; ++i, frame += 34)
        keys << frame << " down 205\n"
             << frame + 25 << " up 205\n"
             << frame + 26 << " down 200\n"
             << frame + 30 << " up 200\n";
    keys << frame << " down 1\n"
         << frame + 1 << " up 1\n"
         << frame + 5 << " down 28\n"
         << frame + 6 << " up 28\n";
    return Played("seed " + std::to_string(seed), seed, keys.str(), 2400);
}

// Four hours of standing still, then left: the longest game a recording may hold, legal
// and as cheap to send as to play badly.
inline GameRun FourHoursStandingStill() {
    constexpr int kFrames = 4 * 3600 * 1000 / 15 - 20;
    std::string keys = "5 down 29\n6 up 29\n" + std::to_string(kFrames - 10) + " down 1\n" +
                       std::to_string(kFrames - 9) + " up 1\n" + std::to_string(kFrames - 5) +
                       " down 28\n" + std::to_string(kFrames - 4) + " up 28\n";
    return Played("four hours", 3, keys, kFrames);
}

} // namespace scoretest
