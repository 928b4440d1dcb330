// A whole game played by the rules alone, frame by frame, with no window, menus or shell,
// as the program plays it: the first level is built and played in the same frame, the world
// moves in every frame of play, the pause key stops it and starts it again, a level's end
// or a life lost waits out the caption before the next level is built, and the last life's
// end ends the game. Keys other than the play keys do nothing here.
#pragma once

#include <cstdint>

class World;

class GameRun {
  public:
    // A new game beginning at `firstLevel`, on the world's engine, whose frames this run
    // takes over.
    GameRun(World& world, int32_t firstLevel);

    // One frame at the engine clock's time, with the keys the engine holds.
    void Frame();
    bool Over() const { return phase_ == Phase::Over; }
    uint64_t Frames() const { return frames_; }

  private:
    enum class Phase : uint8_t { Building, Playing, Paused, Caption, Over };
    void Step();

    World& w_;
    Phase phase_ = Phase::Building;
    uint32_t captionBegan_ = 0;
    uint64_t frames_ = 0;
};
