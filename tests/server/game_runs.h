// Run recordings the real game makes: korvanta, headless, plays a seeded game by a list of
// keys to its end (Exit To Menu, YES) and leaves the recording in its save folder's
// data/last.krun; the real korvanta-verify says what score it claims. Made once per seed
// for the whole test program. A player's game is played on the seed its game number gives
// and carries the number in its recording, as the game writes it (docs/players.md).
#pragma once

#include "child_process.h"
#include "players.h"
#include "world/game_origin.h"
#include "world/run_file.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    long long score = -1;    // what the recording claims
    long long playedMs = -1; // what its frames take
};

// The options korvanta-scores needs to run the verifier this build made.
inline std::vector<std::string> VerifierOptions() {
#ifdef KORVANTA_SANITIZED
    return {"--verifier", KORVANTA_VERIFY_PATH, "--verify-memory", "0"};
#else
    return {"--verifier", KORVANTA_VERIFY_PATH};
#endif
}

inline GameRun PlayedGame(std::uint32_t seed) {
    static std::mutex mutex;
    static std::map<std::uint32_t, GameRun> made;
    std::lock_guard lock(mutex);
    if (auto found = made.find(seed); found != made.end()) return found->second;
    char pattern[] = "/tmp/korvanta-game-run-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    const std::string save = (folder / "save").string(), ended = save + "/data/last.krun";
    GameRun run;
    // On some levels the hero is dying when the player leaves, and the keys go unheard
    // (and pressed again in the menu, they would start another game): it is tried later.
    for (int leave : {2050, 2250, 2450, 2650}) {
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save + "/data");
        {
            // Fire held; walk right in stretches, each ending in a jump; then Esc, Left onto
            // YES ("Exit To Menu?" opens on NO), Enter.
            std::ofstream keys(folder / "keys.rec");
            keys << "5 down 29\n";
            for (int i = 0, frame = 10; i < 60 && frame < leave; ++i, frame += 34)
                keys << frame << " down 205\n"
                     << frame + 25 << " up 205\n"
                     << frame + 26 << " down 200\n"
                     << frame + 30 << " up 200\n";
            keys << leave << " down 1\n"
                 << leave + 1 << " up 1\n"
                 << leave + 3 << " down 203\n"
                 << leave + 4 << " up 203\n"
                 << leave + 5 << " down 28\n"
                 << leave + 6 << " up 28\n";
        }
        ChildProcess game({KORVANTA_GAME_PATH, "--headless", "--start", "--seed",
                           std::to_string(seed), "--replay", (folder / "keys.rec").string(),
                           "--frames", std::to_string(leave + 300), "--save-dir", save},
                          (folder / "game.log").string());
        EXPECT_EQ(game.Wait(120), 0) << ReadFile((folder / "game.log").string());
        run.recording = ReadFile(ended);
        if (!run.recording.empty()) break;
    }
    ChildProcess verify({KORVANTA_VERIFY_PATH, ended}, (folder / "verify.json").string());
    EXPECT_EQ(verify.Wait(120), 0) << ReadFile((folder / "verify.json").string());
    std::string said = ReadFile((folder / "verify.json").string());
    auto at = said.find("\"claimed_score\":");
    if (at != std::string::npos) run.score = std::atoll(said.c_str() + at + 16);
    if (auto played = said.find("\"played_ms\":"); played != std::string::npos)
        run.playedMs = std::atoll(said.c_str() + played + 12);
    EXPECT_FALSE(run.recording.empty()) << "seed " << seed;
    EXPECT_GE(run.score, 0) << said;
    std::filesystem::remove_all(folder);
    return made[seed] = run;
}

// Four hours of standing still, then left (Esc, Left onto YES, Enter), on seed 3: the
// longest game a recording may hold, legal, and seconds of a verifier's time (its frames
// are played; a pause would cost the verifier nothing). A game of no player.
inline GameRun FourHoursStandingStill() {
    static std::mutex mutex;
    static GameRun made;
    std::lock_guard lock(mutex);
    if (!made.recording.empty()) return made;
    char pattern[] = "/tmp/korvanta-game-run-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    const std::string save = (folder / "save").string(), ended = save + "/data/last.krun";
    std::filesystem::create_directories(save + "/data");
    constexpr int kFrames = 4 * 3600 * 1000 / 15 - 20;
    std::ofstream(folder / "keys.rec") << "5 down 29\n6 up 29\n"
                                       << kFrames - 10 << " down 1\n"
                                       << kFrames - 9 << " up 1\n"
                                       << kFrames - 7 << " down 203\n"
                                       << kFrames - 6 << " up 203\n"
                                       << kFrames - 5 << " down 28\n"
                                       << kFrames - 4 << " up 28\n";
    ChildProcess game({KORVANTA_GAME_PATH, "--headless", "--start", "--seed", "3", "--replay",
                       (folder / "keys.rec").string(), "--frames", std::to_string(kFrames),
                       "--save-dir", save},
                      (folder / "game.log").string());
    EXPECT_EQ(game.Wait(600), 0) << ReadFile((folder / "game.log").string());
    made.recording = ReadFile(ended);
    ChildProcess verify({KORVANTA_VERIFY_PATH, ended}, (folder / "verify.json").string());
    EXPECT_EQ(verify.Wait(600), 0) << ReadFile((folder / "verify.json").string());
    std::string said = ReadFile((folder / "verify.json").string());
    if (auto at = said.find("\"claimed_score\":"); at != std::string::npos)
        made.score = std::atoll(said.c_str() + at + 16);
    if (auto played = said.find("\"played_ms\":"); played != std::string::npos)
        made.playedMs = std::atoll(said.c_str() + played + 12);
    EXPECT_GT(made.playedMs, 3'600'000) << said;
    std::filesystem::remove_all(folder);
    return made;
}

// The game `player` plays on `ticket` (issued by the service, or drawn offline).
inline GameRun PlayedGameOf(const TestPlayer& player, const GameTicket& ticket,
                            RunOrigin origin = RunOrigin::Issued) {
    GameOrigin game;
    game.origin = origin;
    std::copy(player.PublicKey().begin(), player.PublicKey().end(), game.player.begin());
    game.number.number = static_cast<std::uint64_t>(ticket.game);
    game.number.issued = static_cast<std::uint64_t>(ticket.issued);
    auto signature = scoreserver::FromHex(ticket.signature, 64);
    EXPECT_TRUE(signature) << ticket.signature;
    if (signature) std::copy(signature->begin(), signature->end(), game.number.service.begin());
    const std::uint32_t seed = GameSeedOf(game.player, game.number);
    GameRun run = PlayedGame(seed);
    const auto& bytes = run.recording;
    RunFileRead read =
        DecodeRunFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(read.run) << read.error;
    if (!read.run) return run;
    EXPECT_EQ(read.run->seed, seed);
    read.run->origin = game;
    auto encoded = EncodeRunFile(*read.run);
    run.recording.assign(encoded.begin(), encoded.end());
    return run;
}

// The daily game `player` plays on `ticket`: the real game played on the day's seed, its
// recording given the daily game's origin with the encoder the game uses.
inline GameRun PlayedDailyGameOf(const TestPlayer& player, const DailyTicket& ticket) {
    GameRun run = PlayedGame(ticket.seed);
    const auto& bytes = run.recording;
    RunFileRead read =
        DecodeRunFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(read.run) << read.error;
    if (!read.run) return run;
    GameOrigin& origin = read.run->origin;
    origin.origin = RunOrigin::Daily;
    std::copy(player.PublicKey().begin(), player.PublicKey().end(), origin.player.begin());
    origin.number.number = static_cast<std::uint64_t>(ticket.game.game);
    origin.number.issued = static_cast<std::uint64_t>(ticket.game.issued);
    auto signature = scoreserver::FromHex(ticket.game.signature, 64);
    EXPECT_TRUE(signature) << ticket.game.signature;
    if (signature) std::copy(signature->begin(), signature->end(), origin.number.service.begin());
    EXPECT_EQ(ticket.day.size(), origin.day.size());
    std::copy_n(ticket.day.begin(), std::min(ticket.day.size(), origin.day.size()),
                origin.day.begin());
    origin.dailySeed = ticket.seed;
    auto encoded = EncodeRunFile(*read.run);
    run.recording.assign(encoded.begin(), encoded.end());
    return run;
}

// The same recording with `frames` frames standing still (a pause) before its end: another
// file, another digest, the same game.
inline std::string WithPause(const std::string& recording, std::uint64_t frames) {
    RunFileRead read = DecodeRunFile(
        std::span(reinterpret_cast<const uint8_t*>(recording.data()), recording.size()));
    EXPECT_TRUE(read.run) << read.error;
    if (!read.run) return recording;
    auto& ops = read.run->ops;
    EXPECT_TRUE(ops.size() >= 2 && ops[ops.size() - 2] == kOpEnd) << "the game's end is last";
    std::vector<uint8_t> pause = {kOpHold};
    AppendNumber(pause, frames);
    ops.insert(ops.end() - 2, pause.begin(), pause.end());
    read.run->frames += static_cast<uint32_t>(frames);
    auto encoded = EncodeRunFile(*read.run);
    return std::string(encoded.begin(), encoded.end());
}

} // namespace scoretest
