/*
 * Drives a world through a recording's operations until one verdict is reached. The constructor
 * either refuses the recording or sets up the world; Frame then draws operations from cursor_
 * until one takes up a frame, and Run repeats that to the end. Apply checks an operation's time,
 * then its place in the game by phase_, before the player acts on it. Every ending, good or bad,
 * goes through Stop, after which Frame does nothing more.
 */
#include "world/run_replay.h"

#include "core/files.h"

#include "world/check_hash.h"
#include "world/level.h"
#include "world/savegame.h"
#include "world/world.h"

#include <utility>

// Only a divergence prints the frame field; an invalid verdict carries any frame number inside its
// reason.
std::string RunVerdict::Text() const {
    switch (kind) {
    case Verified:
        return "verified";
    case Diverged:
        return "diverged at frame " + std::to_string(frame);
    case OtherVersion:
        return "other version";
    case Invalid:
        break;
    }
    return "invalid: " + why;
}

WorldConfig ReplayWorldConfig(const RunFile& run) {
    WorldConfig config;
    // A replay has no business on the disk.
    config.files = &NoWrites();
    config.seed = run.seed;
    return config;
}

namespace {

// The rules alone, as the verifier plays them.
class RulesAlone final : public ReplayPlayer {
  public:
    explicit RulesAlone(World& w) : w_(w) {}
    void SetUpWorld() override { w_.Game.SetUpWorld(); }
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    void StartLevel(uint32_t tick) override { ::StartLevel(w_, tick); }
    WorldOutcome Play(uint32_t tick, uint8_t actions) override {
        return UpdateWorld(w_, tick, actions);
    }
    bool Reload(const SaveFileSet& files, bool levelCleared, uint32_t tick) override {
        return LoadGameFrom(w_, files, levelCleared, tick).has_value();
    }

  private:
    World& w_;
};

} // namespace

// rules_ is declared before player_, so it exists when player_ binds to it. The run is kept by
// reference and the cursor views its operations, so the run must outlive the replay.
RunReplay::RunReplay(World& world, const RunFile& run, ReplayPlayer* player)
    : w_(world), run_(run), rules_(player ? nullptr : std::make_unique<RulesAlone>(world)),
      player_(player ? *player : *rules_), cursor_(run), clock_(run.startTick) {
    if (run.version != KORVANTA_VERSION) {
        Stop({RunVerdict::OtherVersion, 0, {}});
        return;
    }
    if (run.firstLevel != 1) {
        Stop({RunVerdict::Invalid, 0, "begins at level " + std::to_string(run.firstLevel)});
        return;
    }
    // A game of a player plays the levels of its own number and key (a daily game, the
    // day's), no others.
    if (run.origin.origin != RunOrigin::None && GameSeedOf(run.origin) != run.seed) {
        Stop({RunVerdict::Invalid, 0, "the seed is not this game's"});
        return;
    }
    started_ = true;
    TGame& G = w_.Game;
    player_.At(run.startTick);
    player_.SetUpWorld();
    // firstLevel is 1 by now, so this sets level 0 ahead of the first Build.
    G.SetLevel(run.firstLevel - 1);
    G.GameSeed = run.seed;
    G.LevelsBuilt = G.Reloads = 0;
}

// Returns false so that callers can stop and report "no further frame" in one statement.
bool RunReplay::Stop(RunVerdict verdict) {
    verdict_ = std::move(verdict);
    ended_ = true;
    return false;
}

bool RunReplay::Frame() {
    if (ended_) return false;
    // A hold is played one frame per call: for 3 frames, the call that reads it returns the first
    // and leaves 2 here.
    if (holdLeft_ > 0) {
        --holdLeft_;
        return true;
    }
    while (const auto e = cursor_.Next()) {
        // A recording is replayed no further than it says it goes.
        if (cursor_.Frames() > run_.frames)
            return Stop({RunVerdict::Invalid, 0,
                         "plays past the " + std::to_string(run_.frames) + " frames it claims"});
        // False also covers the good ending, where End has set Verified.
        if (!Apply(*e)) return false;
        if (e->kind == RunEvent::Move) return true;
        if (e->kind == RunEvent::Hold) {
            holdLeft_ = e->value - 1;
            return true;
        }
    }
    // Running out of operations is never a valid finish; only an End operation can verify a run.
    if (!cursor_.Error().empty()) return Stop({RunVerdict::Invalid, 0, cursor_.Error()});
    return Stop({RunVerdict::Invalid, 0, "the recording stops before the game's end"});
}

RunVerdict RunReplay::Run() {
    while (Frame()) {
    }
    return verdict_;
}

std::optional<std::string> RunReplay::TimeRefused(const RunEvent& e) {
    switch (e.kind) {
    case RunEvent::Move:
        return clock_.Frame(e.tick, true);
    case RunEvent::Hold:
        // A hold carries its last frame's tick, while the clock check is given the first: 3 frames
        // ending at 1045 began at 1045 - 2 * 15 = 1015.
        return clock_.Hold(e.tick - static_cast<uint32_t>((e.value - 1) * kRunFrameMs), e.value);
    case RunEvent::Build:
        return clock_.Build(e.tick);
    case RunEvent::Reload:
        clock_.Reload(e.tick);
        break;
    case RunEvent::Hash:
    case RunEvent::End:
        break;
    }
    return std::nullopt;
}

bool RunReplay::Apply(const RunEvent& e) {
    const auto invalid = [this](std::string why) {
        return Stop({RunVerdict::Invalid, 0,
                     std::move(why) + " at frame " + std::to_string(cursor_.Frames())});
    };
    player_.At(e.tick);
    // Only times the engine's clock makes reach the rules.
    if (const auto why = TimeRefused(e)) return invalid(*why);
    switch (e.kind) {
    case RunEvent::Build:
        // Holds at the start, after a finished level, after a lost life and after reading back a
        // game saved between levels.
        if (phase_ != Phase::LevelDue) return invalid("a level built while one was played");
        player_.StartLevel(e.tick);
        phase_ = Phase::Playing;
        return true;
    case RunEvent::Move:
        if (phase_ != Phase::Playing) return invalid("a frame of play without a level");
        switch (player_.Play(e.tick, e.actions)) {
        case WorldOutcome::Playing:
            break;
        case WorldOutcome::LevelDone:
        // A lost life also needs a new Build before play goes on.
        case WorldOutcome::LifeLost:
            phase_ = Phase::LevelDue;
            break;
        case WorldOutcome::GameOver:
            phase_ = Phase::Over;
            break;
        }
        return true;
    case RunEvent::Hold:
        return true;
    case RunEvent::Hash:
        // The hash covers the world as the frames before it left it, so the difference arose at or
        // before the frame reported.
        if (WorldCheckHash(w_) != e.value)
            return Stop({RunVerdict::Diverged, cursor_.Frames(), {}});
        return true;
    case RunEvent::Reload: {
        if (phase_ == Phase::Over) return invalid("a saved game read back after the game's end");
        // Counts first, so the 500th is still accepted and the 501st refused.
        if (++reloads_ > kRunMostReloads) return invalid("too many saved games read back");
        // The save is made from the replay's own world, since the recording holds only the flag; a
        // restart thus cannot bring in outside state.
        const SaveFileSet files = EncodeSaveFiles(w_, {});
        if (!player_.Reload(files, e.value == 1, e.tick))
            return invalid("the saved game did not read");
        // A game saved between levels waits for a Build; one saved during a level goes straight on
        // with frames of play.
        phase_ = e.value == 1 ? Phase::LevelDue : Phase::Playing;
        if (onReload_) onReload_(e.value == 1);
        return true;
    }
    case RunEvent::End: {
        const auto end = static_cast<RunEnd>(e.value);
        // The stated ending must agree with the phase the rules reached: a game over needs Over,
        // and leaving needs anything but Over.
        if (end == RunEnd::GameOver && phase_ != Phase::Over)
            return invalid("ends in a game over the rules did not reach");
        if (end == RunEnd::Left && phase_ == Phase::Over)
            return invalid("left after the game was over");
        // Frame has already refused too many frames, so this catches too few.
        if (cursor_.Frames() != run_.frames)
            return invalid("claims " + std::to_string(run_.frames) + " frames");
        const int32_t score = w_.Game.GetScore();
        // Compared last, once the whole game has been played, against the score the replayed world
        // itself reached.
        if (score != run_.claimedScore)
            return Stop({RunVerdict::Invalid, cursor_.Frames(),
                         "claims a score of " + std::to_string(run_.claimedScore) +
                             ", the game scored " + std::to_string(score)});
        return Stop({RunVerdict::Verified, 0, {}});
    }
    }
    return true;
}
