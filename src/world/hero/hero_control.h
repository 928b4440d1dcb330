// The hero's step in every frame of play: keys, movement, poses, pick-ups, the level end,
// then the weapons. The world update calls it first in each frame; the hero reports what
// became of it and the level decides what follows.
#pragma once

#include <cstdint>

class World;
class THero;

// What the hero asks of the level while its step runs: a hero who walks on at the scroll
// line moves the world one scroll step, and the rest of the step meets the world there.
class WorldScroll {
  public:
    virtual void Scroll() = 0;

  protected:
    ~WorldScroll() = default;
};

enum class HeroStep : uint8_t {
    Going,     // the level goes on
    LevelEnd,  // the hero reached the level's end
    DeathOver, // the dying animation ran out
};

HeroStep UpdateHero(World& P, WorldScroll& scroll);

// Movement pieces the step is made of, open for the saved-game reader and the tests.
void StopWalk(World& P);
void LieDown(World& P);
void StartCrawl(World& P, uint8_t d);
void ShowCrouch(World& P);
void EndCrouch(World& P);
// The hero's box moved 0.2 toward its facing meets a solid prop.
bool BlockedAhead(World& P);
// How far left of the scroll line the hero may stand, in tenths of a unit.
int32_t LeftLimitOf(const THero& H);
