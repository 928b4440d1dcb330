// Input recordings: what the player did, frame by frame, as text, one event a line:
//   <frame> down <scancode>     <frame> up <scancode>
//   <frame> mouse <x> <y>       (0..1 across and down the view)
//   <frame> click               (first mouse button)
//   <frame> tick <ms>           (the frame's tick count when it is not 15 ms after the last)
//   <frame> text <text>         (what the system typed for the key that went down just
//                                before; bytes other than letters and digits as %XX)
// '#' starts a comment. Frame 0 is the first frame and runs at tick 1000; frame numbers
// never go down.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

struct InputEvent {
    enum Kind { Down, Up, Mouse, Click, Tick, Text };
    uint64_t frame = 0;
    Kind kind = Down;
    int scanCode = 0;   // Down, Up
    float x = 0, y = 0; // Mouse
    uint32_t ms = 0;    // Tick
    std::string text{}; // Text

    bool operator==(const InputEvent&) const = default;
};

constexpr uint32_t kFirstFrameTick = 1000;
constexpr uint32_t kFrameMs = 15;

struct ParsedRecording {
    std::vector<InputEvent> events;
    std::string error; // "line N: ..." when a line is malformed
};

ParsedRecording ParseRecording(std::string_view text);
std::string FormatEvent(const InputEvent& e); // one line, without the line end
std::string FormatRecording(const std::vector<InputEvent>& events);

// Watches the input each frame sees and writes it down as events.
class InputRecorder {
  public:
    // Called at the start of every frame, after the engine read the input: the frame's
    // number, and the engine's input and clock.
    void Observe(uint64_t frame);
    const std::vector<InputEvent>& Events() const { return events_; }

  private:
    void Add(InputEvent e) { events_.push_back(e); }
    std::vector<InputEvent> events_;
    bool keys_[256] = {};
    bool mouseSeen_ = false;
    float mouseX_ = 0, mouseY_ = 0;
    uint32_t lastTick_ = kFirstFrameTick - kFrameMs;
};

// Feeds a recording to the engine: before frame n, the events of frame n go in as keys,
// mouse moves and clicks; the result is the tick count frame n runs at.
class InputReplay {
  public:
    explicit InputReplay(std::vector<InputEvent> events) : events_(std::move(events)) {}
    uint32_t Feed(engine::Engine& into, uint64_t frame);
    // The frame of the last event (0 when there are none).
    uint64_t LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

  private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
    uint32_t tick_ = kFirstFrameTick - kFrameMs;
};
