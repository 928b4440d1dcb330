// Writes the run recording of the game being played (world/run_file.h) as the rules go:
// the level start, every frame of play and the check hashes come from the rules
// themselves; the frames in which the world stands still, the reading back of a saved game
// and the player leaving come from whoever runs the game.
#pragma once

#include "world/run_file.h"

#include <cstdint>

// What a recording so far tells of its game: the levels built and the saved games read back.
struct RunTally {
    uint32_t builds = 0, reloads = 0;
};

class RunRecorder {
  public:
    // A new game's recording; the one before is dropped.
    void Begin(const std::string& version, uint32_t seed, int32_t firstLevel, uint32_t tick,
               const GameOrigin& origin = {});
    // Goes on with a recording of a game in progress (a restarted copy's saved game).
    RunTally Resume(RunFile run);
    // Nothing is being recorded any more (a game given up).
    void Drop();

    // Between Begin and the game's end.
    bool Recording() const { return recording_; }
    // A recording that ended, or the one under way.
    bool Has() const { return has_; }

    void Build(uint32_t tick);
    // A frame of play with these actions held; true when a check hash is due after it.
    bool Move(uint32_t tick, uint8_t actions);
    void Hash(uint64_t hash);
    // The end of a frame: one in which the world did not move is a frame standing still.
    void EndFrame(uint32_t tick);
    void Reload(uint32_t tick, bool levelCleared);
    void End(RunEnd end, int32_t score);

    // The recording as it stands, with the score the game has now claimed.
    RunFile Snapshot(int32_t score) const;
    const RunFile& Run() const { return run_; }

  private:
    void At(uint32_t tick, uint32_t advance);
    void FlushHolds();

    RunFile run_;
    bool recording_ = false, has_ = false;
    bool moved_ = false;     // this frame has its operation
    uint32_t clock_ = 0;     // the tick the replay stands at
    uint64_t holds_ = 0;     // frames standing still not yet written
    uint32_t sinceHash_ = 0; // frames of play since the last check hash
};
