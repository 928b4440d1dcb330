// Running the form: frames, the timers between them, recording and replay, until the
// form closes or the frame budget is spent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class Program;
class InputRecorder;
class InputReplay;
namespace engine {
class ManualClock;
}

struct RunControl {
    std::optional<uint64_t> maxFrames;
    // Stepped runs (headless, replays): the clock moves 15 ms per frame, or to the tick a
    // replay gives. Null for real time.
    engine::ManualClock* steppedClock = nullptr;
    bool pace = false; // a stepped run on a real window keeps real time
    InputReplay* replay = nullptr;
};

// Runs until the form closes, the frame budget is spent or, for a replay without a
// budget, the recording is over.
void RunForm(Program& p, const RunControl& control);

// The counters and state as JSON; null for what does not exist yet.
std::string StateJson(const Program& p);
