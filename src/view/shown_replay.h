// A run recording played on a world that is shown: the rules play each operation, and the
// view draws what became of the world, as in the game (the watcher's window, the tests that
// look at a replay).
#pragma once

#include "world/run_replay.h"

class Stage;

class ShownReplay final : public ReplayPlayer {
  public:
    explicit ShownReplay(Stage& stage) : p_(stage) {}
    void SetUpWorld() override;
    void StartLevel(uint32_t tick) override;
    WorldOutcome Play(uint32_t tick, uint8_t actions) override;
    bool Reload(const SaveFileSet& files, bool levelCleared, uint32_t tick) override;

  private:
    Stage& p_;
};
