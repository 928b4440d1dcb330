/*
 * Judges whether a recording's frame ticks could have come from the engine's clock. Frame does
 * most of the testing and Hold goes through it, while Build and Reload move the marks that the
 * next frame is measured against. Calls must come in the order of the recording.
 */
#include "world/run_clock.h"

#include "engine/types.h"
#include "world/run_file.h"

#include <algorithm>
#include <utility>

namespace {

// The signed distance from `from` to `to` on the wrapping 32-bit clock.
int64_t Since(uint32_t from, uint32_t to) {
    // Read as signed, the wrapped difference stays small: from 0xFFFFFFF0 to 0x10 is 32, and the
    // other way -32.
    return static_cast<int32_t>(to - from);
}

std::string Ms(int64_t ms) {
    return std::to_string(ms) + " ms";
}

} // namespace

// Setting last_ one step back makes a first frame at startTick punctual, and the full sinceLate_
// lets the first late frame pass.
RunClockCheck::RunClockCheck(uint32_t startTick)
    : last_(startTick - kRunFrameMs), notBefore_(startTick), sinceLate_(engine::kMostCatchUpSteps) {
}

std::optional<std::string> RunClockCheck::Frame(uint32_t tick, bool play) {
    const int64_t step = Since(last_, tick);
    if (Since(notBefore_, tick) < 0 || step < 0) return "a frame before the one it follows";
    const bool fresh = std::exchange(fresh_, false);
    last_ = notBefore_ = tick;
    // The copy that read the game back runs its first frame at the time it read it.
    if (fresh) return std::nullopt;
    if (step <= kRunFrameMs) {
        if (play && step < kRunFrameMs)
            return "a frame of play " + Ms(step) + " after the one before, sooner than the " +
                   Ms(kRunFrameMs) + " step";
        ++sinceLate_;
        if (play) playMs_ += kRunFrameMs;
        return std::nullopt;
    }
    // Late: the steps before it caught up as far as they could.
    if (sinceLate_ + 1 < engine::kMostCatchUpSteps)
        return "a frame late again " + std::to_string(sinceLate_) +
               " frames after a late one, within the engine's catch-up steps";
    sinceLate_ = 0;
    if (!play) return std::nullopt;
    playMs_ += kRunFrameMs;
    lateMs_ +=
        std::min<uint64_t>(static_cast<uint64_t>(step) - kRunFrameMs, kRunStallCountsAtMostMs);
    // After 16000 ms of play the allowance is 5000 + 16000 / 16 = 6000 ms.
    const uint64_t allowed = kRunStallAllowanceMs + playMs_ / kRunStallShare;
    if (lateMs_ > allowed)
        return "frames of play late by " + Ms(static_cast<int64_t>(lateMs_)) + " in all after " +
               Ms(static_cast<int64_t>(playMs_)) + " of play, more than stalls explain (" +
               Ms(static_cast<int64_t>(allowed)) + ")";
    return std::nullopt;
}

std::optional<std::string> RunClockCheck::Hold(uint32_t firstTick, uint64_t frames) {
    if (auto why = Frame(firstTick, false)) return why;
    // Frame has dealt with the first one; the others follow a step apart, so frames must be at
    // least 1.
    last_ = notBefore_ = firstTick + static_cast<uint32_t>((frames - 1) * kRunFrameMs);
    sinceLate_ += frames - 1;
    return std::nullopt;
}

std::optional<std::string> RunClockCheck::Build(uint32_t tick) {
    if (Since(last_, tick) < 0) return "a level built before the frame it follows";
    // last_ stays put, so time spent building still counts in the next frame's step.
    notBefore_ = tick;
    return std::nullopt;
}

void RunClockCheck::Reload(uint32_t tick) {
    last_ = notBefore_ = tick;
    fresh_ = true;
}
