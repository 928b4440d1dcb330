// korvanta-verify: a game played by the rules alone, headless, from a seed and a list of
// inputs, and its result as one line of JSON. It links the engine, the shared vocabulary
// and the simulation only: nothing of the menus, the score screens or the shell.
//   korvanta-verify --seed N --inputs FILE [--level N] [--frames N] [--data DIR]
// The inputs are an input recording of the game's own (korvanta --record): the play keys
// of each frame and the frames' ticks; other keys do nothing here.
#include "core/desktop.h"
#include "core/input_recording.h"
#include "engine/context.h"
#include "world/game_run.h"
#include "world/world.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBadUsage = 2;
// No game of any player runs this long; a recording that does is not one.
constexpr uint64_t kMostFrames = 4ull * 3600 * 1000 / kFrameMs;

int Usage(const std::string& message) {
    std::cerr << "korvanta-verify: " << message
              << "\nUsage: korvanta-verify --seed N --inputs FILE [--level N] [--frames N] "
                 "[--data DIR]\n";
    return kBadUsage;
}

template <class T> std::optional<T> Number(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::filesystem::path ProgramFolder() {
    const auto exe = OwnExecutable();
    std::error_code ec;
    return exe.empty() ? std::filesystem::current_path(ec) : exe.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    std::optional<uint32_t> seed;
    std::optional<int32_t> level = 1;
    std::optional<uint64_t> frames = kMostFrames;
    std::filesystem::path inputs, data = ProgramFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--seed")
            seed = Number<uint32_t>(value);
        else if (arg == "--level")
            level = Number<int32_t>(value);
        else if (arg == "--frames")
            frames = Number<uint64_t>(value);
        else if (arg == "--inputs")
            inputs = value;
        else if (arg == "--data")
            data = value;
        else
            return Usage("unknown option " + arg);
    }
    if (!seed) return Usage("--seed takes a number from 0 to 4294967295");
    if (!level || *level < 1 || *level > 999) return Usage("--level takes a number from 1 to 999");
    if (!frames || *frames > kMostFrames) return Usage("--frames takes at most four hours' frames");
    if (inputs.empty()) return Usage("--inputs is needed");

    std::ifstream in(inputs, std::ios::binary);
    if (!in) return Usage("cannot read " + inputs.string());
    std::stringstream text;
    text << in.rdbuf();
    ParsedRecording recording = ParseRecording(text.str());
    if (!recording.error.empty()) return Usage(inputs.string() + ": " + recording.error);
    InputReplay replay(std::move(recording.events));

    engine::ManualClock clock(kFirstFrameTick);
    WorldConfig config;
    config.engine.backend = engine::Backend::Headless;
    config.engine.assetRoot = data;
    config.engine.clock = &clock;
    // Nothing is written: saves would go to a folder no one reads.
    config.saveRoot = std::filesystem::temp_directory_path() / "korvanta-verify-unused";
    config.seed = *seed;
    World world(config);
    GameRun run(world, *level);
    while (!run.Over() && run.Frames() < *frames && run.Frames() <= replay.LastFrame()) {
        clock.set(replay.Feed(world.engine, run.Frames()));
        run.Frame();
    }
    const TGame& g = world.Game;
    std::printf("{\"seed\": %u, \"level\": %d, \"score\": %d, \"lives\": %d, \"frames\": %llu, "
                "\"over\": %s}\n",
                *seed, g.GetLevel(), g.GetScore(), g.GetLives(),
                static_cast<unsigned long long>(run.Frames()), run.Over() ? "true" : "false");
    return 0;
}
