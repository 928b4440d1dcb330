// What a step of the rules did that the presentation shows or plays and cannot read from the
// state alone: a sound started, a flash, sparks, a shot leaving a gun, a pose taken, a level
// cleared. The rules write them down only while something presents the world (`on`); the
// rules played alone, as the verifier plays them, write none and never read any back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

enum class Event : uint8_t {
    LevelClearing, // the level's objects are about to go: everything of it is hidden
    LevelCleared,  // the level is empty and the hero back at its start
    LifeLost,      // the hero died with a life left: the lives figure goes until the level
    LastLifeLost,  // the hero died with his last life
    Scrolled,      // the world moved one scroll step to the left
    Sound,         // i: a WorldSound, j: a SoundDone
    HeroHit,       // the hero took a hit (armor or energy)
    EnemyHit,      // i: the terrorist (by serial) a shot landed on
    ShotImpact,    // a shot met a prop at (x, y); i: how big the shot was, 1..5
    BonusBurst,    // a bonus was shot out of the sky
    BonusActive,   // i: the bonus (by serial) that comes into play
    BonusShot,     // i: the bonus shot at (x, y), which bursts and falls
    BonusBurnt,    // i: the bonus whose burst is over
    BonusTaken,    // i: the bonus the hero collected
    EnemyDied,     // i: the terrorist (by serial) that was hit for the last time
    EnemyGone,     // i: the terrorist whose body has vanished
    EnemyShot,     // i: the terrorist that fired, j: the missile it fired
    PopupReleased, // i: the pop-up (by serial) a dying terrorist let go
    PopupGone,     // i: the pop-up that rose out of reach
    PopupShot,     // i: the pop-up shot down
    PopupTaken,    // i: the pop-up the hero collected
    HeroPlaced,    // the hero's parts were placed at (x, y), facing i, the ground ones at z
    HeroPose,      // i: a HeroPoseChange, at (x, y) for the crouch
    HeroShot,      // i: the pool (HeroMissileKind) a missile left from, j: which one
    MuzzleFlash,   // i: 0 the gun's flash, 1 the laser's, for a shot at angle x
    RecoilBack,    // the upper body moves a tenth back along angle x
    RecoilEnded,   // the flashes go; the upper body moves a tenth forward along angle x
                   // unless the hero lies (j 1)
    FlameBurnt,    // j: a flame element burnt by the hero at (x, y), i: its scroll distance
};

// The sounds of the world that are not one object's own.
enum class WorldSound : uint8_t { Step, ShotGun, ShotLaser, Fire, Hit, HeroDie };
// What is done with one: played from its start, kept going round unless it goes already,
// or stopped.
enum SoundDone : int32_t { kSoundPlay, kSoundLoop, kSoundStop };

struct WorldEvent {
    Event what;
    int32_t i = 0, j = 0;            // which object, and what of it
    long double x = 0, y = 0, z = 0; // a place, and a number that goes with it
};

class WorldEvents {
  public:
    bool on = false;

    void Add(WorldEvent e) {
        if (on) list_.push_back(e);
    }
    // What happened since the last call, in order; the list starts again empty.
    std::vector<WorldEvent> Take() { return std::exchange(list_, {}); }
    bool Empty() const { return list_.empty(); }

  private:
    std::vector<WorldEvent> list_;
};
