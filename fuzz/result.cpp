// The finished game's result kept beside the restart record. A record that decodes encodes
// back to the same bytes; a copy of the game started over it, in one of the screens of the
// game's end, takes it (the score is the record's, and the file stays, for a crash, while
// the game's end is on) or keeps it aside as .bad; then the player types, rubs out and
// confirms for a few frames. Input: one byte choosing the screen the restart record names,
// then the file's bytes.
#include "app/form.h"
#include "app/program.h"
#include "app/settings_files.h"
#include "core/settings_file.h"
#include "scores/result_file.h"
#include "world/level.h"
#include "world/savegame.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The end screens a restart can come back to without sending anything anywhere.
constexpr uint8_t kScreens[] = {gsHeroDead, gsGameOver, gsEntryForm, gsEntryName, gsEntryCountry};
// A, Backspace, B, Tab, Enter, Enter (USB scancodes).
constexpr int kKeys[] = {4, 42, 5, 43, 40, 40};

void Write(const fs::path& file, std::span<const uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t screen = kScreens[data[0] % std::size(kScreens)];
    const std::span<const uint8_t> bytes{data + 1, size - 1};
    const auto decoded = DecodeFinishedResult(bytes);
    if (decoded &&
        std::memcmp(EncodeFinishedResult(*decoded).data(), bytes.data(), kResultRecordSize) != 0)
        std::abort();

    static const fs::path root =
        fs::temp_directory_path() / ("korvanta_fuzz_result_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    TRestartRecord record;
    record.StartShown = 1;
    record.SavedState = screen;
    Write(root / "data/boss.dat", EncodeRestartRecord(record));
    Write(root / "data/result.dat", bytes);

    engine::ManualClock clock;
    ProgramConfig config;
    config.assetRoot = KORVANTA_BUILD_DIR;
    config.saveRoot = root;
    config.clock = &clock;
    // Nothing leaves the machine whatever the keys reach.
    config.scoreService = "http://127.0.0.1:9";
    {
        Program P(config);
        if (!FormCreate(P)) std::abort();
        std::error_code ec;
        if (decoded) {
            if (!P.ResultWithoutWorld || P.Game.GetScore() != decoded->Score ||
                P.GameState() != screen)
                std::abort();
        } else if (!fs::exists(root / "data/result.dat.bad", ec)) {
            std::abort();
        }
        auto frame = [&] {
            clock.advance(15);
            P.engine.frame();
            BetweenFrames(P, P.FrameTick);
        };
        frame();
        // Kept while the resumed game's end is on; a damaged one is not read again.
        if (fs::exists(root / "data/result.dat", ec) != decoded.has_value()) std::abort();
        for (int key : kKeys) {
            P.engine.keyDown(key);
            frame();
            P.engine.keyUp(key);
            frame();
        }
    }
    fs::remove_all(root);
    return 0;
}
