// korvanta --watch FILE|URL: a game's run recording played in the window at the speed it
// was played, by the rules alone. P (or Space) pauses, F (or Tab) plays it four times
// faster, Esc leaves. Nothing of the player's is written: the settings are only read, for
// the display mode and the sound.
#pragma once

#include "engine/context.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct WatchConfig {
    std::string source;              // a .krun file, or an http:// or https:// address
    std::filesystem::path assetRoot; // data/ and sound/
    std::filesystem::path saveRoot;  // where data/settings.dat is read
    engine::Backend backend = engine::Backend::Sdl;
    std::optional<uint8_t> windowed;  // the command line's choice; the settings' otherwise
    std::optional<uint64_t> frames;   // leave after this many frames (a testing aid)
    std::filesystem::path screenshot; // the last frame, as a PNG
};

// Plays the recording; 0 once it was watched (to its end or until Esc), 1 when it could not
// be fetched, read or played. The verdict and the score it ends at go to standard output.
int WatchRecording(const WatchConfig& config);
