#include "world/run_replay.h"

#include "core/files.h"

#include "world/check_hash.h"
#include "world/level.h"
#include "world/savegame.h"
#include "world/world.h"

#include <utility>

namespace {

// The first key of each action stands for it; the second is cleared, so nothing else the
// engine is told (a watcher's keys) reaches the rules.
constexpr std::pair<ControlAction, uint8_t> kActions[] = {
    {caLeft, raLeft}, {caRight, raRight}, {caUp, raUp},         {caDown, raDown},
    {caHold, raHold}, {caFire, raFire},   {caCharge, raCharge},
};

} // namespace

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

WorldConfig ReplayWorldConfig(const RunFile& run, const std::filesystem::path& assetRoot,
                              engine::ManualClock& clock) {
    WorldConfig config;
    config.engine.backend = engine::Backend::Headless;
    config.engine.assetRoot = assetRoot;
    config.engine.clock = &clock;
    // A replay has no business on the disk.
    config.files = &NoWrites();
    config.seed = run.seed;
    return config;
}

RunReplay::RunReplay(World& world, const RunFile& run)
    : w_(world), run_(run), cursor_(run), clock_(run.startTick) {
    w_.Controls = DefaultControls();
    for (auto& keys : w_.Controls.Keys) keys[1] = 0;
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
    w_.engine.holdTicks(run.startTick);
    G.SetUpWorld();
    G.SetLevel(run.firstLevel - 1);
    G.GameSeed = run.seed;
    G.LevelsBuilt = G.Reloads = 0;
}

bool RunReplay::Stop(RunVerdict verdict) {
    verdict_ = std::move(verdict);
    ended_ = true;
    return false;
}

void RunReplay::Press(uint8_t actions) {
    for (const auto& [action, bit] : kActions) {
        const uint8_t key = w_.Controls.Keys[action][0];
        if (actions & bit)
            w_.engine.keyDown(key);
        else
            w_.engine.keyUp(key);
    }
    // The jump counts as it goes down, which the frame says outright.
    w_.engine.setKeyClicked(w_.Controls.Keys[caJump][0], (actions & raJump) != 0);
}

bool RunReplay::Frame() {
    if (ended_) return false;
    if (holdLeft_ > 0) {
        --holdLeft_;
        return true;
    }
    while (const auto e = cursor_.Next()) {
        // A recording is replayed no further than it says it goes.
        if (cursor_.Frames() > run_.frames)
            return Stop({RunVerdict::Invalid, 0,
                         "plays past the " + std::to_string(run_.frames) + " frames it claims"});
        if (!Apply(*e)) return false;
        if (e->kind == RunEvent::Move) return true;
        if (e->kind == RunEvent::Hold) {
            holdLeft_ = e->value - 1;
            return true;
        }
    }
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
    w_.engine.holdTicks(e.tick);
    // Only times the engine's clock makes reach the rules.
    if (const auto why = TimeRefused(e)) return invalid(*why);
    switch (e.kind) {
    case RunEvent::Build:
        if (phase_ != Phase::LevelDue) return invalid("a level built while one was played");
        StartLevel(w_, [] {});
        phase_ = Phase::Playing;
        return true;
    case RunEvent::Move:
        if (phase_ != Phase::Playing) return invalid("a frame of play without a level");
        Press(e.actions);
        switch (UpdateWorld(w_)) {
        case WorldOutcome::Playing:
            break;
        case WorldOutcome::LevelDone:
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
        if (WorldCheckHash(w_) != e.value)
            return Stop({RunVerdict::Diverged, cursor_.Frames(), {}});
        return true;
    case RunEvent::Reload: {
        if (phase_ == Phase::Over) return invalid("a saved game read back after the game's end");
        if (++reloads_ > kRunMostReloads) return invalid("too many saved games read back");
        const SaveFileSet files = EncodeSaveFiles(w_, {});
        if (!LoadGameFrom(w_, files, e.value == 1)) return invalid("the saved game did not read");
        phase_ = e.value == 1 ? Phase::LevelDue : Phase::Playing;
        if (onReload_) onReload_(e.value == 1);
        return true;
    }
    case RunEvent::End: {
        const auto end = static_cast<RunEnd>(e.value);
        if (end == RunEnd::GameOver && phase_ != Phase::Over)
            return invalid("ends in a game over the rules did not reach");
        if (end == RunEnd::Left && phase_ == Phase::Over)
            return invalid("left after the game was over");
        if (cursor_.Frames() != run_.frames)
            return invalid("claims " + std::to_string(run_.frames) + " frames");
        const int32_t score = w_.Game.GetScore();
        if (score != run_.claimedScore)
            return Stop({RunVerdict::Invalid, cursor_.Frames(),
                         "claims a score of " + std::to_string(run_.claimedScore) +
                             ", the game scored " + std::to_string(score)});
        return Stop({RunVerdict::Verified, 0, {}});
    }
    }
    return true;
}
