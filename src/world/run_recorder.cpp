/*
 * Turns the game's calls into operation bytes in run_.ops, keeping clock_ at the tick a reader of
 * those bytes would stand at. Frames standing still are only counted in holds_, and become one
 * operation when something else has to be written. In each frame Move comes before EndFrame, which
 * counts a standing frame only if Move left no mark. Once a recording is dropped or ended, further
 * calls write nothing until Begin or Resume.
 */
#include "world/run_recorder.h"

#include <utility>

void RunRecorder::Begin(const std::string& version, uint32_t seed, int32_t firstLevel,
                        uint32_t tick, const GameOrigin& origin) {
    run_ = RunFile{version, seed, firstLevel, tick, 0, 0, RunEnd::Going, {}, origin};
    recording_ = has_ = true;
    moved_ = false;
    // The first frame is at `tick`: the clock stands one step before it.
    clock_ = tick - kRunFrameMs;
    holds_ = 0;
    sinceHash_ = 0;
}

// Walks the operations to regain what the file does not store: the clock, the frames since the
// last hash and the tally. A malformed recording leaves both flags false, so nothing is added to
// it.
RunTally RunRecorder::Resume(RunFile run) {
    RunCursor cursor(run);
    uint32_t sinceHash = 0;
    RunTally tally;
    while (const auto step = cursor.Next()) {
        if (step->kind == RunEvent::Move) ++sinceHash;
        if (step->kind == RunEvent::Hash) sinceHash = 0;
        if (step->kind == RunEvent::Build) ++tally.builds;
        if (step->kind == RunEvent::Reload) ++tally.reloads;
    }
    // The cursor's span points into run's operations, so the walk must be over before this move;
    // Error and Tick read only the cursor's own members.
    run_ = std::move(run);
    recording_ = run_.end == RunEnd::Going && cursor.Error().empty();
    has_ = cursor.Error().empty();
    moved_ = false;
    clock_ = cursor.Tick();
    holds_ = 0;
    sinceHash_ = sinceHash;
    return tally;
}

void RunRecorder::Drop() {
    run_ = {};
    recording_ = has_ = false;
    holds_ = 0;
}

void RunRecorder::FlushHolds() {
    if (holds_ == 0) return;
    run_.ops.push_back(kOpHold);
    AppendNumber(run_.ops, holds_);
    holds_ = 0;
}

// With the clock at 1000 and an advance of 15, tick 1020 is 5 late and gives 0x81 0x0A; tick 1010
// is 5 early and gives 0x81 0x09. The unsigned difference stays right when the tick count wraps.
void RunRecorder::At(uint32_t tick, uint32_t advance) {
    const uint32_t expected = clock_ + advance;
    if (tick != expected) {
        // Waiting frames ran on the old timing, so they go before the shift; after it they would
        // be replayed at moved ticks.
        FlushHolds();
        run_.ops.push_back(kOpShift);
        AppendNumber(run_.ops, Zigzag(static_cast<int32_t>(tick - expected)));
    }
    clock_ = tick;
}

void RunRecorder::Build(uint32_t tick) {
    if (!recording_) return;
    FlushHolds();
    At(tick, 0);
    run_.ops.push_back(kOpBuild);
}

bool RunRecorder::Move(uint32_t tick, uint8_t actions) {
    if (!recording_) return false;
    if (run_.frames >= kRunMostFrames) {
        // Longer than any replay takes: this game goes unrecorded.
        Drop();
        return false;
    }
    FlushHolds();
    At(tick, kRunFrameMs);
    // Right and fire make 0x22, one byte. Right and jump make 0x82, which would read as a level
    // build, hence the wide form.
    if (actions < 0x80) {
        run_.ops.push_back(actions);
    } else {
        run_.ops.push_back(kOpWideMove);
        run_.ops.push_back(actions);
    }
    ++run_.frames;
    moved_ = true;
    // Stays true for later frames too until Hash resets the count.
    return ++sinceHash_ >= kRunHashEvery;
}

void RunRecorder::Hash(uint64_t hash) {
    if (!recording_) return;
    FlushHolds();
    run_.ops.push_back(kOpHash);
    for (int i = 0; i < 8; ++i) run_.ops.push_back(static_cast<uint8_t>(hash >> (8 * i)));
    sinceHash_ = 0;
}

void RunRecorder::EndFrame(uint32_t tick) {
    if (!recording_) return;
    // Clears the mark for the next frame; a frame of play was already counted by Move.
    if (!std::exchange(moved_, false)) {
        if (run_.frames >= kRunMostFrames) return Drop();
        At(tick, kRunFrameMs);
        ++holds_;
        ++run_.frames;
    }
}

void RunRecorder::Reload(uint32_t tick, bool levelCleared) {
    if (!recording_) return;
    FlushHolds();
    At(tick, 0);
    run_.ops.push_back(kOpReload);
    run_.ops.push_back(levelCleared ? 1 : 0);
}

void RunRecorder::End(RunEnd end, int32_t score) {
    if (!recording_) return;
    FlushHolds();
    run_.ops.push_back(kOpEnd);
    run_.ops.push_back(static_cast<uint8_t>(end));
    run_.end = end;
    run_.claimedScore = score;
    recording_ = false;
}

// Waiting frames are written to the copy alone, so the recorder goes on counting the same hold.
// run_.frames already includes them.
RunFile RunRecorder::Snapshot(int32_t score) const {
    RunFile copy = run_;
    if (holds_ > 0) {
        copy.ops.push_back(kOpHold);
        AppendNumber(copy.ops, holds_);
    }
    if (recording_) copy.claimedScore = score;
    return copy;
}
