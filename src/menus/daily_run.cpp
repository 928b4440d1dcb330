#include "menus/daily_run.h"

#include "core/files.h"
#include "menus/screens.h"
#include "scores/game_numbers.h"
#include "world/run_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <utility>

namespace {

std::string Today() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return scores::UtcDay(
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

bool WriteKept(Screens& p) {
    const auto file = p.SavePath(scores::kDailyGameFile);
    if (WriteFileAtomic(p.Files(), file, scores::EncodeKeptDaily(*p.DailyGame))) return true;
    Complain(file, "could not be written");
    return false;
}

// The kept daily game, when it is one the player may still begin today.
bool OnHandToday(const Screens& p) {
    return p.DailyGame && !p.DailyGame->begun && p.Player &&
           p.DailyGame->player == p.Player->Public() && p.DailyGame->game.day == Today();
}

void BeginDailyGame(Screens& p) {
    p.DailyChosen = true;
    p.ChangeState(gsLevelStart);
}

// The daily game kept, when the recording is of it.
const scores::KeptDaily* KeptFor(const Screens& p, const RunFile& run) {
    if (!p.DailyGame || run.origin.origin != RunOrigin::Daily) return nullptr;
    const scores::KeptDaily& kept = *p.DailyGame;
    if (!kept.begun || run.origin.player != kept.player || run.origin.number != kept.game.number)
        return nullptr;
    return &kept;
}

} // namespace

bool DailyRunOffered(const Screens& p) {
    return p.PlayerGames && p.Player.has_value();
}

void LoadDailyGame(Screens& p) {
    const auto file = p.SavePath(scores::kDailyGameFile);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const auto bytes = ReadFileBytes(file, scores::kDailyGameFileSize);
    p.DailyGame = bytes ? scores::DecodeKeptDaily(*bytes) : std::nullopt;
    if (p.DailyGame) return;
    MoveAside(file);
    Complain(file, "is damaged; kept as .bad");
}

void ChooseDailyRun(Screens& p) {
    p.DailyRefusal.clear();
    if (!DailyRunOffered(p)) {
        p.DailyRefusal = "the player's key could not be kept";
        if (p.DailyLaunch) {
            p.DailyFailure = p.DailyRefusal;
            p.Interrupt(3);
        } else if (p.GameState() != gsStartChoice) {
            p.ChangeState(gsStartChoice);
        }
        return;
    }
    if (OnHandToday(p)) return BeginDailyGame(p);
    p.OnlineClient.AskDailyGame(p.Player->Public());
    p.ChangeState(gsDailyWait);
}

void TakeDailyNews(Screens& p) {
    auto answer = p.OnlineClient.TakeDailyGame();
    if (!answer) return;
    const bool waiting = p.GameState() == gsDailyWait;
    if (answer->game && p.Player && answer->player == p.Player->Public()) {
        // Kept before anything else: its attempt is spent, whoever waits for it.
        p.DailyGame = scores::KeptDaily{answer->player, *answer->game, false};
        WriteKept(p);
        if (waiting) BeginDailyGame(p);
        return;
    }
    if (!waiting) return;
    p.DailyRefusal = answer->reason;
    if (p.DailyLaunch) {
        p.DailyFailure = answer->reason;
        p.Interrupt(3);
        return;
    }
    std::cerr << "korvanta: no daily run: " << answer->reason << "\n";
    p.ChangeState(gsStartChoice);
}

std::optional<GameOrigin> TakeDailyOrigin(Screens& p) {
    if (!std::exchange(p.DailyChosen, false) || !p.DailyGame || p.DailyGame->begun)
        return std::nullopt;
    scores::KeptDaily& kept = *p.DailyGame;
    kept.begun = true;
    WriteKept(p);
    GameOrigin o{RunOrigin::Daily, kept.player, kept.game.number};
    // The reply's day was checked for its form as it was read, and so was the kept file's.
    std::copy_n(kept.game.day.begin(), std::min(kept.game.day.size(), o.day.size()), o.day.begin());
    o.dailySeed = kept.game.seed;
    return o;
}

std::optional<scores::DailySeal> DailySealOf(const RunFile& run) {
    // The recording carries its day and seed: a kept upload is sealed as it was played,
    // whichever daily game is kept now.
    if (run.origin.origin != RunOrigin::Daily) return std::nullopt;
    return scores::DailySeal{std::string(run.origin.day.begin(), run.origin.day.end()),
                             run.origin.dailySeed};
}

bool IsDailyGame(const Screens& p) {
    return p.Run.Has() && p.Run.Run().origin.origin == RunOrigin::Daily;
}

bool IsDailyPractice(const Screens& p) {
    const scores::KeptDaily* kept = p.Run.Has() ? KeptFor(p, p.Run.Run()) : nullptr;
    return kept && !kept->game.ranked;
}

std::string DailyMark(const Screens& p) {
    // Over a game and its end, not over a run watched.
    const uint8_t state = p.GameState();
    if (!(HasStateFlag(state, kInGame) || HasStateFlag(state, kGameEnd)) || !IsDailyGame(p))
        return "";
    return IsDailyPractice(p) ? "DAILY RUN - PRACTICE" : "DAILY RUN";
}
