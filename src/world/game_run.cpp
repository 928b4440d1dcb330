/*
 * Runs a game as a small state machine inside the engine's callbacks. Frame only asks the engine
 * for a frame; Step, registered as a callback, changes the phase, moves the world and counts the
 * frame. The callbacks hold this object's address, so it must stay in place while the engine can
 * call them.
 */
#include "world/game_run.h"

#include "core/controls.h"
#include "world/image_cache.h"
#include "world/level.h"
#include "world/world.h"

GameRun::GameRun(World& world, int32_t firstLevel) : w_(world) {
    w_.engine.setCallbacks({[this, firstLevel] {
                                iEscEnable(0);
                                PrepareWorld(w_);
                                w_.Game.SetUpWorld();
                                // The level start raises the number before it builds.
                                w_.Game.SetLevel(firstLevel - 1);
                            },
                            [this] { Step(); }, [] {}});
}

void GameRun::Frame() {
    w_.engine.frame();
}

void GameRun::Step() {
    const bool pause = ActionClicked(w_.Controls, caPause);
    switch (phase_) {
    case Phase::Building:
        StartLevel(w_, [] {});
        phase_ = Phase::Playing;
        break;
    case Phase::Playing:
        if (pause) phase_ = Phase::Paused;
        break;
    case Phase::Paused:
        // The frame that ends the pause moves the world again.
        if (pause) phase_ = Phase::Playing;
        break;
    case Phase::Caption:
    case Phase::Over:
        break;
    }
    // Tested after the switch, so a frame that builds a level or ends a pause also moves the
    // world, while one that begins a pause does not.
    if (phase_ == Phase::Playing) {
        switch (UpdateWorld(w_)) {
        case WorldOutcome::Playing:
            break;
        case WorldOutcome::LevelDone:
        // Both outcomes take the same way on: the caption's wait, then StartLevel in Building.
        case WorldOutcome::LifeLost:
            phase_ = Phase::Caption;
            captionBegan_ = GetTickCount();
            break;
        case WorldOutcome::GameOver:
            phase_ = Phase::Over;
            break;
        }
    }
    ++frames_;
    // Between this frame and the next, as the form's timer.
    if (phase_ == Phase::Caption && WaitOver(captionBegan_, GetTickCount(), kCaptionMs))
        phase_ = Phase::Building;
}
