// The shell's context: the screens and the world below it, the main form's own state (its
// timers, whether the engine runs), the pointer as last seen, and the frame counters. It
// owns the one door for state changes.
#pragma once

#include "menus/screens.h"
#include "shell/form_state.h"
#include "shell/mouse.h"
#include "view/shown_replay.h"
#include "world/run_replay.h"

#include <cstdint>
#include <optional>

// A run of the world view being watched (shell/watch_run.h): its replay shown on the
// program's world, and the watcher's pause and speed.
struct RunWatch {
    std::optional<ShownReplay> shown;
    std::optional<RunReplay> replay;
    bool paused = false, fast = false;
};

// The door comes first among its bases, so that it stands before the screens are made.
class Shell : private ShellDoor, public Screens {
  public:
    explicit Shell(const ScreensConfig& config);

    // The door: runs the rows of the state left and the state entered (shell/state_door.cpp).
    void EnterState(uint8_t next) override;
    // The state the program starts in, before its engine starts: nothing is on screen yet,
    // and the engine start shows the state's screen.
    void StartInState(uint8_t state) { SetState(state); }
    // The engine stops for an interrupt and the closing timer of its kind starts
    // (shell/timers.cpp).
    void StopForInterrupt(int kind) override;

    FormState Form;
    PointerState Pointer;
    // The state whose screen the last frame drew: its texts go when the state changes.
    uint8_t DrawnState = 0;
    // Frames run so far by EngineRun, and the tick count at the start of the last one;
    // the form's timers count from frame ticks so that a replay fires them in the same
    // frames as the recorded run.
    uint64_t Frames = 0;
    uint32_t FrameTick = 0;
    // A game the restart record brought back keeps the record until it is saved again or
    // ends (shell/restart.h).
    bool ResumedGameKept = false;
    // The submission of the resumed game's result kept beside its record.
    std::optional<scores::EncodedSubmission> ResumedSubmission;
    RunWatch Watching;
};
