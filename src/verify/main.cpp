// korvanta-verify: plays a run recording (.krun) again by the rules alone, headless, with
// no window, no sound and no file written, and prints what it found as one line of JSON:
//   {"verdict":"verified","claimed_score":4350,"score":4350,"level":3,"frames":41233,
//    "version":"1.4.0","origin":"issued","pk":"3f1c...","game":907,"issued":1767225600,
//    "game_signature":"9a0b...","played_ms":618495}
// The verdict is "verified", "diverged at frame N", "invalid: why" or "other version".
// "score" and "level" are those of the replay, given only when one ran; "pk", "game",
// "issued" and "game_signature" (the service's, S) only for a game of a player (origin
// "issued", "offline" or "daily"): the seed comes from all four, so the service checks each
// against the submission's; a daily game's (docs/daily.md) adds "day" and "daily_seed", the
// seed it must be played on; "played_ms" is every frame the recording claims, played or
// standing still, at the fixed step.
// Exit status: 0 verified, 1 any other verdict, 2 a file that cannot be read, bad usage, or a
// machine whose arithmetic is not the game's (core/arithmetic.h), where it gives no verdict.
// It links the shared vocabulary and the simulation only: no engine and no SDL, and it opens
// nothing but the recording (no picture, mesh or sound). --data is still taken, for callers
// that pass the game's folder, and nothing is read from it.
//   korvanta-verify [--data DIR] FILE     (FILE "-": the recording comes on standard input)
#include "core/arithmetic.h"
#include "core/files.h"
#include "core/hex.h"
#include "world/run_file.h"
#include "world/run_replay.h"
#include "world/world.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kNotVerified = 1;
constexpr int kBadUsage = 2;

int Usage(const std::string& message) {
    std::cerr << "korvanta-verify: " << message << "\nUsage: korvanta-verify [--data DIR] FILE|-\n";
    return kBadUsage;
}

// A JSON string of text the program made or checked (the version is printable ASCII).
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (const std::string problem = ArithmeticProblem(ThisMachine()); !problem.empty()) {
        std::cerr << "korvanta-verify: " << problem
                  << ": a replay here could part from the game's, so no verdict is given\n";
        return kBadUsage;
    }
    std::filesystem::path file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data") {
            if (i + 1 >= argc) return Usage("--data needs a folder");
            ++i;
        } else if (arg.starts_with("--") || !file.empty()) {
            return Usage("unknown argument " + arg);
        } else {
            file = arg;
        }
    }
    if (file.empty()) return Usage("a recording is needed");
    const auto bytes = file == "-" ? ReadStreamBytes(stdin, kRunMostFileBytes)
                                   : ReadFileBytes(file, kRunMostFileBytes);
    if (!bytes) return Usage("cannot read " + (file == "-" ? "standard input" : file.string()));

    const RunFileRead read = DecodeRunFile(*bytes);
    RunVerdict verdict{RunVerdict::Invalid, 0, read.error};
    std::optional<std::pair<int32_t, int32_t>> reached; // score and level, of a replay that ran
    uint64_t frames = 0;
    if (read.run) {
        World world(ReplayWorldConfig(*read.run));
        RunReplay replay(world, *read.run);
        verdict = replay.Run();
        if (replay.Started()) reached = {world.Game.GetScore(), world.Game.GetLevel()};
        frames = replay.Frames();
    }
    const RunFile& run = read.run ? *read.run : RunFile{};
    std::string line = "{\"verdict\":" + Quoted(verdict.Text()) +
                       ",\"claimed_score\":" + std::to_string(run.claimedScore);
    if (reached)
        line += ",\"score\":" + std::to_string(reached->first) +
                ",\"level\":" + std::to_string(reached->second);
    line += ",\"frames\":" + std::to_string(frames) + ",\"version\":" + Quoted(run.version) +
            ",\"origin\":" + Quoted(OriginName(run.origin.origin));
    if (run.origin.origin != RunOrigin::None)
        line += ",\"pk\":" + Quoted(HexOf(run.origin.player)) +
                ",\"game\":" + std::to_string(run.origin.number.number) +
                ",\"issued\":" + std::to_string(run.origin.number.issued) +
                ",\"game_signature\":" + Quoted(HexOf(run.origin.number.service));
    if (run.origin.origin == RunOrigin::Daily)
        line += ",\"day\":" + Quoted(std::string(run.origin.day.begin(), run.origin.day.end())) +
                ",\"daily_seed\":" + std::to_string(run.origin.dailySeed);
    line += ",\"played_ms\":" + std::to_string(uint64_t{run.frames} * kRunFrameMs) + "}";
    std::cout << line << std::endl;
    return verdict.kind == RunVerdict::Verified ? 0 : kNotVerified;
}
