// The main form's own state: its seven timers, whether the engine runs, and whether the
// form has closed.
#pragma once

#include "world/level.h"

#include <array>
#include <cstdint>

// A timer fires between two frames on the frame thread once its interval has passed
// since it was enabled (or since it last fired), until it is disabled.
struct FormTimer {
    bool Enabled = false;
    uint32_t Interval = 0; // ms
    uint32_t StartTick = 0;
};

struct FormState {
    // Index 1..7 are Timer1..Timer7; index 0 is unused.
    std::array<FormTimer, 8> Timers{{{},
                                     {false, 100},
                                     {false, 100},
                                     {false, 100},
                                     {false, 100},
                                     {false, kCaptionMs},
                                     {false, kDeathWaitMs},
                                     {false, kGameOverMs}}};
    bool EngineStarted = false;
    // A copy restarted to hide the game waits minimized: its window exists, but the engine
    // makes nothing and runs no frame until the player brings the window back.
    bool AwaitingActivation = false;
    bool InitDeferred = false;
    bool Closed = false; // the form has closed: the program ends
    // The interrupt kind that closed the form when it asks for a new copy (1, 2 or 4),
    // else 0.
    int RestartKind = 0;
    // A new game begins at this level as soon as the engine has started (0: none).
    int32_t LaunchLevel = 0;
    // The daily run begins as soon as the engine has started.
    bool LaunchDaily = false;
};
