// Run recordings the real game makes: korvanta, headless, plays a seeded game by a list of
// keys to its end (Exit To Menu, YES) and leaves the recording in its save folder's
// data/last.krun; the real korvanta-verify says what score it claims. Made once per seed
// for the whole test program.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#ifndef KORVANTA_GAME_PATH
#error "the server's recording tests need the game (KORVANTA_GAME_PATH)"
#endif

namespace scoretest {

struct GameRun {
    std::string recording;
    long long score = -1; // what the recording claims
};

// The options korvanta-scores needs to run the verifier this build made.
inline std::vector<std::string> VerifierOptions() {
#ifdef KORVANTA_SANITIZED
    return {"--verifier", KORVANTA_VERIFY_PATH, "--verify-memory", "0"};
#else
    return {"--verifier", KORVANTA_VERIFY_PATH};
#endif
}

inline GameRun PlayedGame(int seed) {
    static std::mutex mutex;
    static std::map<int, GameRun> made;
    std::lock_guard lock(mutex);
    if (auto found = made.find(seed); found != made.end()) return found->second;
    char pattern[] = "/tmp/korvanta-game-run-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder / "save" / "data");
    {
        // Fire held; walk right in stretches, each ending in a jump; then Esc, Left onto YES
        // ("Exit To Menu?" opens on NO), Enter.
        std::ofstream keys(folder / "keys.rec");
        keys << "5 down 29\n";
        int frame = 10;
        for (int i = 0; i < 60; ++i, frame += 34)
            keys << frame << " down 205\n"
                 << frame + 25 << " up 205\n"
                 << frame + 26 << " down 200\n"
                 << frame + 30 << " up 200\n";
        keys << frame << " down 1\n"
             << frame + 1 << " up 1\n"
             << frame + 3 << " down 203\n"
             << frame + 4 << " up 203\n"
             << frame + 5 << " down 28\n"
             << frame + 6 << " up 28\n";
    }
    GameRun run;
    ChildProcess game({KORVANTA_GAME_PATH, "--headless", "--start", "--seed", std::to_string(seed),
                       "--replay", (folder / "keys.rec").string(), "--frames", "2400", "--save-dir",
                       (folder / "save").string()},
                      (folder / "game.log").string());
    EXPECT_EQ(game.Wait(120), 0) << ReadFile((folder / "game.log").string());
    run.recording = ReadFile((folder / "save" / "data" / "last.krun").string());
    ChildProcess verify({KORVANTA_VERIFY_PATH, (folder / "save" / "data" / "last.krun").string()},
                        (folder / "verify.json").string());
    EXPECT_EQ(verify.Wait(120), 0) << ReadFile((folder / "verify.json").string());
    std::string said = ReadFile((folder / "verify.json").string());
    auto at = said.find("\"claimed_score\":");
    if (at != std::string::npos) run.score = std::atoll(said.c_str() + at + 16);
    EXPECT_FALSE(run.recording.empty()) << "seed " << seed;
    EXPECT_GE(run.score, 0) << said;
    std::filesystem::remove_all(folder);
    return made[seed] = run;
}

} // namespace scoretest
