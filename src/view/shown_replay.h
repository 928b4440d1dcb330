// A run recording played on a world that is shown: the rules play each operation, and the
// view draws what became of the world, as in the game (the watcher's window, the tests that
// look at a replay). The game's clock stands at each operation's recorded tick until the
// next.
#pragma once

#include "view/stage.h"
#include "world/run_replay.h"

#include <filesystem>

// The stage a replay is shown on headless, on `clock`: the replay's world
// (ReplayWorldConfig), with data/ and sound/ read from `assetRoot`.
StageConfig ShownReplayConfig(const RunFile& run, const std::filesystem::path& assetRoot,
                              engine::ManualClock& clock);

class ShownReplay final : public ReplayPlayer {
  public:
    explicit ShownReplay(Stage& stage) : p_(stage) {}
    void At(uint32_t tick) override;
    void SetUpWorld() override;
    void StartLevel(uint32_t tick) override;
    WorldOutcome Play(uint32_t tick, uint8_t actions) override;
    bool Reload(const SaveFileSet& files, bool levelCleared, uint32_t tick) override;

  private:
    Stage& p_;
};
