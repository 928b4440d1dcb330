// What the engine's clock can give the frames of a recording (engine/host.cpp): each step
// comes one fixed step after the one before; a drawing that finds the steps behind runs up
// to kMostCatchUpSteps of them at once, and one further behind drops the time it lost, so
// its next step comes late. A late frame therefore follows a stall and comes again only
// after those catch-up steps; a recording whose frames all come late (a clock warped to
// give the rules' timers more time than the frames of movement) is not the engine's.
//
// Frames standing still may come at any time after the one before (as after a long pause);
// the rules do not run in them. A copy of the program reading the game back runs on a clock
// of its own, so time starts again there. The lateness of frames of play is bounded in all:
// a few seconds, and a share of the time played, for the stalls a busy machine has; each
// late frame counts at most what the rules' longest timer can make of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Any game may be this late in all, in frames of play ...
constexpr uint64_t kRunStallAllowanceMs = 5000;
// ... and by this part of the time played on top.
constexpr uint64_t kRunStallShare = 16;
// A late frame of play moves each of the rules' timers on by one step at most, whatever its
// lateness: longer stalls count as this long.
constexpr uint64_t kRunStallCountsAtMostMs = 2000;

class RunClockCheck {
  public:
    // The first frame comes at `startTick`.
    explicit RunClockCheck(uint32_t startTick);

    // A frame at `tick`, of play or standing still: why the engine's clock cannot have
    // given it, or nothing.
    std::optional<std::string> Frame(uint32_t tick, bool play);
    // `frames` frames standing still from `firstTick` on, a step apart.
    std::optional<std::string> Hold(uint32_t firstTick, uint64_t frames);
    // A level built at `tick`: within the frame it comes with.
    std::optional<std::string> Build(uint32_t tick);
    // The game read back by a new copy of the program, whose clock reads `tick`.
    void Reload(uint32_t tick);

    // The lateness of the frames of play so far, as counted.
    uint64_t LateMs() const { return lateMs_; }

  private:
    uint32_t last_;                    // the tick of the frame before
    uint32_t notBefore_;               // no frame before this (a build, a reading back)
    bool fresh_ = false;               // the first frame of a copy that read the game back
    uint64_t sinceLate_;               // frames since the last late one
    uint64_t lateMs_ = 0, playMs_ = 0; // lateness counted, and time played, of frames of play
};
