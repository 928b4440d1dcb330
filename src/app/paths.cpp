#include "app/paths.h"

#include "engine/user_folder.h"

#include <unistd.h>

#ifndef KORVANTA_SHARE_FROM_BIN
#define KORVANTA_SHARE_FROM_BIN "../share/korvanta"
#endif

namespace {

namespace fs = std::filesystem;

// Any folder holding the sprite mesh holds the game's data.
bool HoldsGameData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "data/sprite.x", ec);
}

bool Writable(const fs::path& folder) {
    std::error_code ec;
    fs::path data = folder / "data";
    return ::access((fs::is_directory(data, ec) ? data : folder).c_str(), W_OK) == 0;
}

} // namespace

FileLocations FindFileLocations(const fs::path& programFolder, const fs::path& dataDir,
                                const fs::path& saveDir) {
    FileLocations out;
    std::error_code ec;
    bool beside = dataDir.empty() && HoldsGameData(programFolder);
    if (!dataDir.empty())
        out.assets = dataDir;
    else if (beside)
        out.assets = programFolder;
    else
        // Relative to the program, so an install moved to another prefix still finds it.
        out.assets = (programFolder / KORVANTA_SHARE_FROM_BIN).lexically_normal();
    if (!fs::is_directory(out.assets, ec)) {
        out.error = "no such folder: " + out.assets.string();
        return out;
    }

    if (!saveDir.empty()) {
        fs::create_directories(saveDir, ec);
        if (!fs::is_directory(saveDir, ec))
            out.error = "cannot make the folder " + saveDir.string();
        out.saves = saveDir;
        return out;
    }
    // An explicit --data folder keeps today's habit of writing beside what it reads.
    if ((beside || !dataDir.empty()) && Writable(out.assets)) {
        out.saves = out.assets;
        return out;
    }
    out.saves = engine::UserDataFolder("korvanta");
    if (out.saves.empty())
        out.error =
            "no folder for the player's files: set HOME or XDG_DATA_HOME, or use --save-dir";
    return out;
}
