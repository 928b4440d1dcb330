// korvanta --watch FILE|URL: a game's run recording played in the window at the speed it
// was played, by the rules alone. P (or Space) pauses, F (or Tab) plays it four times
// faster, Esc leaves; at its end a card tells what the replay found and the score, Enter
// watches it again and Esc leaves. Nothing of the player's is written: the settings are
// only read, for the display mode and the sound.
#pragma once

#include "app/watch_card.h"
#include "engine/context.h"
#include "view/shown_replay.h"
#include "world/run_file.h"
#include "world/run_replay.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class Stage;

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
// Headless, it plays as fast as it goes and stops at the end card.
int WatchRecording(const WatchConfig& config);

// The watcher's screen on a world of its own: the world as the game showed it, frame by
// frame, the HUD's lines, a legend at the foot of the view, and the end card.
class WatchScreen {
  public:
    WatchScreen(Stage& world, const RunFile& run) : w_(world), run_(run), shown_(world) {}

    // On the engine's first frame: the shared objects, the sounds, the replay.
    void Start();
    // One frame: the watcher's keys, the replay's frames (none while paused, four when
    // faster, none once it has ended), the screen.
    void Step();

    bool Started() const { return replay_.has_value(); }
    const RunReplay& Replay() const { return *replay_; }
    const WatchEndCard& EndCard() const { return card_; }
    // Esc, or NO on the end card: the watcher leaves (the engine is told to stop).
    bool Leaving() const { return leaving_; }

  private:
    void Begin();
    void Leave();
    void EndCardKeys();
    void Draw();

    Stage& w_;
    const RunFile& run_;
    ShownReplay shown_;
    std::optional<RunReplay> replay_;
    WatchEndCard card_;
    bool paused_ = false, fast_ = false, leaving_ = false;
};
