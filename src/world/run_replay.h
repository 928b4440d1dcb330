// Plays a run recording again on a world of its own, by the rules alone: each level is
// built, each frame of play moves the world with the actions held then, a saved game is read
// back where the player's copy read it back, and each check hash is compared. What it
// ends in is the verdict the score service ranks by.
#pragma once

#include "world/level.h"
#include "world/run_clock.h"
#include "world/run_file.h"
#include "world/save_store.h"
#include "world/world.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct RunVerdict {
    enum Kind : uint8_t { Verified, Diverged, Invalid, OtherVersion };
    Kind kind = Invalid;
    uint64_t frame = 0; // where it diverged
    std::string why;    // why it is invalid
    // "verified", "diverged at frame N", "invalid: why" or "other version".
    std::string Text() const;
};

// The world a replay plays on: writing nothing, seeded as the run.
WorldConfig ReplayWorldConfig(const RunFile& run);

// What plays the recording's operations on the world: the rules alone (the verifier), or
// the rules and what shows them (the watcher's window). Each is given the tick the
// operation was recorded at.
class ReplayPlayer {
  public:
    // The time on the game's clock from now until the next operation: the recording's start,
    // then each operation's tick before the operation is played.
    virtual void At(uint32_t) {}
    virtual void SetUpWorld() = 0;
    virtual void StartLevel(uint32_t tick) = 0;
    virtual WorldOutcome Play(uint32_t tick, uint8_t actions) = 0;
    // The saved game read back from its files; false when they did not read.
    virtual bool Reload(const SaveFileSet& files, bool levelCleared, uint32_t tick) = 0;

    virtual ~ReplayPlayer() = default;
};

class RunReplay {
  public:
    // `world` is new; the replay hands each operation, at its recorded tick, and each
    // frame's recorded actions to the rules, through `player` (the rules alone when null).
    RunReplay(World& world, const RunFile& run, ReplayPlayer* player = nullptr);

    // The operations up to the next frame, and that frame: false once the recording has
    // ended (or cannot go on), and the verdict is known.
    bool Frame();
    // Frame() until the end.
    RunVerdict Run();

    bool Ended() const { return ended_; }
    // The world was set up and the recording played (a recording refused before it, for
    // its version, its first level or its seed, leaves the world as it was made).
    bool Started() const { return started_; }
    const RunVerdict& Verdict() const { return verdict_; }
    uint64_t Frames() const { return cursor_.Frames(); }
    // Between two levels: the last one ended and the next is not built yet.
    bool LevelDue() const { return phase_ == Phase::LevelDue; }
    // Called each time the saved game has been read back, before the frames after it: a
    // watcher shows the world as the restarted copy showed it. `levelCleared`: saved
    // between two levels, whose coming start shows the next.
    void OnReload(std::function<void(bool levelCleared)> shown) { onReload_ = std::move(shown); }

  private:
    enum class Phase : uint8_t { LevelDue, Playing, Over };
    // One operation; false when the replay cannot go on.
    bool Apply(const RunEvent& e);
    // Why the engine's clock cannot have given the operation its time, or nothing.
    std::optional<std::string> TimeRefused(const RunEvent& e);
    bool Stop(RunVerdict verdict);

    World& w_;
    const RunFile& run_;
    std::unique_ptr<ReplayPlayer> rules_; // the rules alone, when no player was given
    ReplayPlayer& player_;
    RunCursor cursor_;
    RunClockCheck clock_;
    Phase phase_ = Phase::LevelDue;
    uint64_t holdLeft_ = 0; // frames of a Hold still to show
    uint32_t reloads_ = 0;
    std::function<void(bool)> onReload_;
    bool ended_ = false, started_ = false;
    RunVerdict verdict_;
};

// The most saved games a recording may read back: far above what a player restarts, low
// enough that a recording made of nothing else costs little to refuse.
constexpr uint32_t kRunMostReloads = 500;
