/*
 * Turns live input into events, events into text and back, and events into engine calls.
 * InputRecorder::Observe compares the engine's input with what it remembered from the last call
 * and adds events for the differences; FormatRecording writes them out, ParseRecording reads them
 * in and InputReplay::Feed plays them. Order inside a frame matters: tick, keys with their text,
 * pointer, click. Observe and Feed both keep running state, so each is to be called once a frame,
 * with rising frame numbers.
 */
#include "core/input_recording.h"

#include "engine/context.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

struct KindName {
    InputEvent::Kind kind;
    std::string_view name;
};
// The reader and the writer share this table, so renaming an event here makes recordings saved
// under the old name unreadable.
constexpr KindName kKindNames[] = {{InputEvent::Down, "down"},   {InputEvent::Up, "up"},
                                   {InputEvent::Mouse, "mouse"}, {InputEvent::Click, "click"},
                                   {InputEvent::Tick, "tick"},   {InputEvent::Text, "text"}};

bool Plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Typed text as one word: letters and digits as they are, every other byte as %XX.
std::string EscapeText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (Plain(c)) {
            out += char(c);
        } else {
            // Escaping blanks and '#' keeps the text one word and out of the comment syntax: "a #"
            // becomes a%20%23.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False for a word that is not escaped text.
bool UnescapeText(std::string_view word, std::string& out) {
    out.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            // A raw byte that EscapeText would have escaped is refused: "a-b" fails, "a%2Db" reads
            // as a-b.
            if (!Plain(static_cast<unsigned char>(word[i]))) return false;
            out += word[i];
            continue;
        }
        if (i + 2 >= word.size()) return false;
        const int hi = HexDigit(word[i + 1]), lo = HexDigit(word[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return !out.empty();
}

// The words are views into the caller's text, which must outlive them. '\r' counts as a blank, so
// CRLF line ends parse too.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T> bool Number(std::string_view word, T& value) {
    // The whole word has to be consumed: "12" is accepted, "12x" is not. A value too large for the
    // type is an error as well.
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && ptr == word.data() + word.size();
}

// Why the words of one line are not an event, or "" with the event filled in.
std::string ParseLine(const std::vector<std::string_view>& w, InputEvent& e) {
    if (!Number(w[0], e.frame)) return "frame number expected, found '" + std::string(w[0]) + "'";
    if (w.size() < 2) return "event expected after the frame number";
    const KindName* kind = nullptr;
    for (const auto& k : kKindNames)
        if (w[1] == k.name) kind = &k;
    if (!kind) return "unknown event '" + std::string(w[1]) + "'";
    e.kind = kind->kind;
    // Counts the frame number and the name too, and guarantees that w[2] and w[3] exist where the
    // cases below read them.
    size_t want = e.kind == InputEvent::Mouse ? 4 : e.kind == InputEvent::Click ? 2 : 3;
    if (w.size() != want)
        return std::string(kind->name) + " takes " + std::to_string(want - 2) + " value(s)";
    switch (e.kind) {
    case InputEvent::Down:
    case InputEvent::Up:
        if (!Number(w[2], e.scanCode) || e.scanCode < 1 || e.scanCode > 255)
            return "scan code 1..255 expected, found '" + std::string(w[2]) + "'";
        break;
    case InputEvent::Mouse:
        // from_chars reads "nan" as a float. Comparisons with NaN are false, so the negated range
        // test refuses it, which x < 0 || x > 1 would not.
        if (!Number(w[2], e.x) || !Number(w[3], e.y) || !(e.x >= 0 && e.x <= 1) ||
            !(e.y >= 0 && e.y <= 1))
            return "mouse position 0..1 0..1 expected";
        break;
    case InputEvent::Tick:
        if (!Number(w[2], e.ms))
            return "tick count in milliseconds expected, found '" + std::string(w[2]) + "'";
        break;
    case InputEvent::Text:
        if (!UnescapeText(w[2], e.text))
            return "typed text expected (letters, digits and %XX), found '" + std::string(w[2]) +
                   "'";
        break;
    case InputEvent::Click:
        break;
    }
    return "";
}

} // namespace

// Stops at the first bad line and returns its error without any events, so a caller gets no half
// recording. Blank and comment lines still count in the line number.
ParsedRecording ParseRecording(std::string_view text) {
    ParsedRecording result;
    size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto words = Words(line);
        if (words.empty()) continue;
        InputEvent e;
        std::string error = ParseLine(words, e);
        // Feed walks the events once from front to back, so frame numbers must not fall; several
        // events may share one frame.
        if (error.empty() && !result.events.empty() && e.frame < result.events.back().frame)
            error = "frame " + std::to_string(e.frame) + " comes after frame " +
                    std::to_string(result.events.back().frame);
        if (!error.empty()) {
            result.events.clear();
            result.error = "line " + std::to_string(lineNo) + ": " + error;
            return result;
        }
        result.events.push_back(e);
    }
    return result;
}

std::string FormatEvent(const InputEvent& e) {
    std::string line = std::to_string(e.frame) + " ";
    for (const auto& k : kKindNames)
        if (k.kind == e.kind) line += k.name;
    // Without a precision, to_chars writes the shortest digits that read back to the same float,
    // so positions survive the trip through text.
    auto real = [](float v) {
        char buffer[32];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, ec == std::errc() ? ptr : buffer);
    };
    switch (e.kind) {
    case InputEvent::Down:
    case InputEvent::Up:
        line += " " + std::to_string(e.scanCode);
        break;
    case InputEvent::Mouse:
        line += " " + real(e.x) + " " + real(e.y);
        break;
    case InputEvent::Tick:
        line += " " + std::to_string(e.ms);
        break;
    case InputEvent::Text:
        line += " " + EscapeText(e.text);
        break;
    case InputEvent::Click:
        break;
    }
    return line;
}

std::string FormatRecording(const std::vector<InputEvent>& events) {
    std::string text = "# korvanta input recording\n";
    for (const auto& e : events) text += FormatEvent(e) + "\n";
    return text;
}

void InputRecorder::Observe(uint64_t frame) {
    // Seen as the frame begins: the tick it runs at.
    const uint32_t tick = GetTickCount();
    // lastTick_ starts at 985, so a first frame at 1000 writes nothing, nor does a next one at
    // 1015; one at 1020 writes tick 1020. Unsigned arithmetic keeps the test right when the
    // counter wraps.
    if (tick != lastTick_ + kFrameMs) Add({frame, InputEvent::Tick, 0, 0, 0, tick});
    lastTick_ = tick;
    // The keys that went down, in their order, each followed by the text it typed: a replay
    // types the same text into the same strokes.
    std::array<bool, 256> stroked{};
    for (const KeyStroke& s : iKeyStrokes()) {
        if (s.scanCode > 0 && s.scanCode < 256) {
            bool& was = keys_[s.scanCode];
            // A stroke on a key already held becomes up and then down, so the replay presses it
            // anew.
            if (was) Add({frame, InputEvent::Up, s.scanCode});
            Add({frame, InputEvent::Down, s.scanCode});
            was = true;
            stroked[size_t(s.scanCode)] = true;
        }
        if (!s.text.empty()) Add({frame, InputEvent::Text, 0, 0, 0, 0, s.text});
    }
    for (int code = 1; code <= 255; ++code) {
        // A key stroked above is not a click again; if it is no longer down, the down != was
        // branch writes its release.
        bool down = iKeyDown(code) != 0, click = iKeyClick(code) != 0 && !stroked[size_t(code)];
        bool& was = keys_[code];
        if (click) {
            // Pressed in this frame: released first if it was held, released again if it
            // did not stay down.
            if (was) Add({frame, InputEvent::Up, code});
            Add({frame, InputEvent::Down, code});
            if (!down) Add({frame, InputEvent::Up, code});
        } else if (down != was) {
            Add({frame, down ? InputEvent::Down : InputEvent::Up, code});
        }
        was = down;
    }
    float x = iMouseX(), y = iMouseY();
    // The raw position is remembered, not the clamped one, so a pointer resting outside the view
    // is written once and not every frame.
    if (!mouseSeen_ || x != mouseX_ || y != mouseY_) {
        if (std::isfinite(x) && std::isfinite(y))
            Add({frame, InputEvent::Mouse, 0, std::clamp(x, 0.f, 1.f), std::clamp(y, 0.f, 1.f)});
        mouseSeen_ = true;
        mouseX_ = x;
        mouseY_ = y;
    }
    // Written after the move, so the replay clicks at this frame's position.
    if (iMouseButtonClick(0)) Add({frame, InputEvent::Click});
}

uint32_t InputReplay::Feed(engine::Engine& into, uint64_t frame) {
    // The usual step comes first; a tick event of this frame then replaces it, and later frames
    // count on from there: after tick 1020 the next frame gets 1035.
    tick_ += kFrameMs;
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const InputEvent& e = events_[next_++];
        // Events of frames the caller skipped are dropped, ticks included.
        if (e.frame < frame) continue;
        switch (e.kind) {
        case InputEvent::Down:
            into.keyDown(e.scanCode);
            break;
        case InputEvent::Up:
            into.keyUp(e.scanCode);
            break;
        case InputEvent::Mouse:
            into.mouseMove(e.x, e.y);
            break;
        case InputEvent::Click:
            into.mouseClick(0);
            break;
        case InputEvent::Tick:
            tick_ = e.ms;
            break;
        case InputEvent::Text:
            into.textInput(e.text);
            break;
        }
    }
    return tick_;
}
