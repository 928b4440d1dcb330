/*
 * Covers recorded input from its text form to its playback. ParseRecording and FormatRecording are
 * checked as inverses, and bad text must give a numbered error. The fixture tests then record
 * input from a running program and feed recordings back through InputReplay. Events belong to
 * frame numbers, so input must be fed before the frame it belongs to, and playback has to begin
 * from the same program state as the recording.
 */
#include "app/run.h"
#include "common/key_press.h"
#include "core/game_state.h"
#include "core/input_recording.h"
#include "shell/core_fixture.h"

#include <string>
#include <vector>

namespace {

TEST(Recording, ParsesEveryKindOfLine) {
    // Besides the events, the text holds what a parser must pass over: whole-line and trailing
    // comments, an empty line, a carriage return, leading spaces, a tab, and no line break at the
    // end.
    auto r = ParseRecording("# a game\n"
                            "0 mouse 0.5 0.25\n"
                            "\n"
                            "3 down 28   # Enter\n"
                            "3 up 28\r\n"
                            "7 click\n"
                            "7 tick 1234\n"
                            "8 text U%20%c3%a9\n"
                            "  9\tdown 1");
    ASSERT_EQ(r.error, "");
    // The fields are frame, kind, scan code, mouse x and y, tick and text. In the text, %20 is a
    // space and %c3%a9 are the two UTF-8 bytes of one accented letter.
    std::vector<InputEvent> expected = {{0, InputEvent::Mouse, 0, 0.5f, 0.25f},
                                        {3, InputEvent::Down, 28},
                                        {3, InputEvent::Up, 28},
                                        {7, InputEvent::Click},
                                        {7, InputEvent::Tick, 0, 0, 0, 1234},
                                        {8, InputEvent::Text, 0, 0, 0, 0, "U \xc3\xa9"},
                                        {9, InputEvent::Down, 1}};
    EXPECT_EQ(r.events, expected);
    EXPECT_EQ(ParseRecording(FormatRecording(expected)).events, expected);
}

TEST(Recording, MousePositionsSurviveTheTextExactly) {
    // Neither value is a short decimal, and events compare exactly, so the text must carry enough
    // digits, up to nine, to give back the same float.
    std::vector<InputEvent> events = {{2, InputEvent::Mouse, 0, 1.0f / 3, 0.123456789f}};
    EXPECT_EQ(ParseRecording(FormatRecording(events)).events, events);
}

TEST(Recording, MalformedLinesAreReportedWithTheirNumber) {
    const std::pair<std::string, std::string> cases[] = {
        {"x down 1", "line 1: frame number"},
        {"-1 down 1", "line 1: frame number"},
        {"1", "line 1: event expected"},
        {"1 jump", "line 1: unknown event 'jump'"},
        {"# ok\n1 down", "line 2: down takes 1"},
        {"1 down 0", "scan code 1..255"},
        {"1 down 256", "scan code 1..255"},
        {"1 up 3.5", "scan code"},
        {"1 mouse 0.5", "mouse takes 2"},
        {"1 mouse 1.5 0", "mouse position"},
        {"1 mouse nan 0", "mouse position"},
        {"1 click 2", "click takes 0"},
        {"1 tick -3", "tick count"},
        {"1 tick 99999999999", "tick count"},
        {"5 down 1\n4 up 1", "line 2: frame 4 comes after frame 5"},
        {"1 text", "text takes 1"},
        {"1 text a b", "text takes 1"},
        {"1 text a-b", "typed text expected"},
        {"1 text %4", "typed text expected"},
        {"1 text %zz", "typed text expected"},
    };
    for (const auto& [text, message] : cases) {
        auto r = ParseRecording(text);
        EXPECT_NE(r.error.find(message), std::string::npos) << text << " -> " << r.error;
        // A bad line discards the good ones before it too: "5 down 1" is not returned when "4 up
        // 1" follows.
        EXPECT_TRUE(r.events.empty());
    }
}

class RecordAndReplay : public CoreFixture {};

TEST_F(RecordAndReplay, WhatTheRecorderSawIsFedBackFrameForFrame) {
    Start();
    // Recording starts after the program has, so the start itself adds no events.
    P->Recorder.emplace();
    E().keyDown(200);
    Frame();
    E().mouseMove(0.25f, 0.75f);
    E().keyUp(200);
    Frame();
    E().mouseClick(0);
    Frame();
    E().keyDown(28); // down and up within one frame: a press all the same
    E().keyUp(28);
    Frame(1, 40);
    Frame();
    // Five frames were run since the recorder was put in, so this is the number of the first of
    // them.
    uint64_t first = P->Frames - 5;
    auto shifted = [&](uint64_t f) { return f + first; };
    std::vector<InputEvent> events = P->Recorder->Events();
    // Key, mouse and click events in the frames they were seen.
    auto has = [&](InputEvent e) {
        return std::find(events.begin(), events.end(), e) != events.end();
    };
    EXPECT_TRUE(has({shifted(0), InputEvent::Down, 200}));
    EXPECT_TRUE(has({shifted(1), InputEvent::Up, 200}));
    EXPECT_TRUE(has({shifted(1), InputEvent::Mouse, 0, 0.25f, 0.75f}));
    EXPECT_TRUE(has({shifted(2), InputEvent::Click}));
    EXPECT_TRUE(has({shifted(3), InputEvent::Down, 28}));
    EXPECT_TRUE(has({shifted(3), InputEvent::Up, 28}));
    // The 40 ms frame makes the next one late.
    EXPECT_TRUE(has({shifted(4), InputEvent::Tick, 0, 0, 0, P->FrameTick}));
}

// Typing recorded as fast as it came (four keys between two frames) types the same text
// into the same field when it is played back.
TEST_F(RecordAndReplay, TypedTextReplaysIntoTheSameField) {
    Start();
    P->OptSettings = P->Settings;
    P->ChangeState(gsOptions);
    P->ChangeState(gsOptionsCountryEdit);
    // Switched on once the field is open, so the recording holds the typing but not the way there.
    // The playback below has to open the field itself.
    P->Recorder.emplace();
    const uint64_t first = P->Frames;
    TypeText(
        E(), [this] { Frame(); }, "Den mark", 4);
    E().keyDown(14); // Backspace
    E().keyUp(14);
    Frame();
    ASSERT_EQ(P->OptSettings.CountryText(), "Den mar");
    std::vector<InputEvent> events = P->Recorder->Events();
    // Frames are counted from 0 here because the playback loop feeds its own count, not the new
    // program's Frames. No event is earlier than `first`, so the subtraction cannot wrap.
    for (InputEvent& e : events) e.frame -= first;
    const auto again = ParseRecording(FormatRecording(events));
    ASSERT_EQ(again.error, "");

    // A new program, so that the text found at the end cannot be left over from the first typing.
    Make();
    Start();
    P->OptSettings = P->Settings;
    P->ChangeState(gsOptions);
    P->ChangeState(gsOptionsCountryEdit);
    InputReplay replay(again.events);
    // Runs one frame beyond the last event, giving the program time to act on it.
    for (uint64_t f = 0; f <= replay.LastFrame() + 1; ++f) {
        replay.Feed(E(), f);
        Frame();
    }
    EXPECT_EQ(P->OptSettings.CountryText(), "Den mar");
}

TEST_F(RecordAndReplay, ReplayFeedsKeysBeforeTheirFrameAndSetsTheClock) {
    Start();
    InputReplay replay({{P->Frames, InputEvent::Down, 44},
                        {P->Frames + 1, InputEvent::Up, 44},
                        {P->Frames + 1, InputEvent::Tick, 0, 0, 0, 5000}});
    P->Recorder.emplace();
    uint64_t frame = P->Frames;
    // Feed hands the keys to the engine and returns the time for the frame, so the clock is set
    // before the frame runs. The engine's own frame() is called because Frame() would move the
    // clock as well.
    clock.set(replay.Feed(E(), frame));
    E().frame();
    EXPECT_EQ(P->FrameTick, 1000u);
    clock.set(replay.Feed(E(), frame + 1));
    E().frame();
    EXPECT_EQ(P->FrameTick, 5000u);
    // No tick is given for this frame, so the time goes on from the last one: 5000 + 15.
    clock.set(replay.Feed(E(), frame + 2));
    EXPECT_EQ(clock.nowMs(), 5015u);
    // The program saw the key down in the first frame and up in the second.
    const std::vector<InputEvent> seen = P->Recorder->Events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), InputEvent{frame, InputEvent::Down, 44}),
              seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), InputEvent{frame + 1, InputEvent::Up, 44}),
              seen.end());
}

} // namespace
