/*
 * Answers questions about a state byte from one constant table of names and flag sets. The table
 * is written as a plain list and turned on first use into an array of 256 pointers indexed by the
 * byte, which the lookups share; a null entry marks a value no state has. Listing the states walks
 * the table itself, so it follows the row order and not the numeric one.
 */
#include "core/game_state.h"

#include <array>
#include <vector>

namespace {

struct StateInfo {
    uint8_t state;
    const char* name;
    // Needs more than 16 bits: kHudLines is 65536, one above what they can hold.
    uint32_t flags;
};

constexpr uint32_t kPlay = kHeroSounds | kRailway | kCursorStill | kWorldOnScreen | kHudLines |
                           kDispatchPrints | kInGame | kWorldMoves | kPlayKeys;
// Lacks the kHeroSounds, kRailway and kWorldMoves of kPlay, so those sounds may not go on and the
// world stands still, and adds kPauseCaption.
constexpr uint32_t kPause = kCursorStill | kWorldOnScreen | kHudLines | kDispatchPrints | kInGame |
                            kPauseCaption | kPlayKeys;
// Shared by the main menu and the screens beside it. The key waits and the country edit take
// kMenus alone, so the highlights do not fade there.
constexpr uint32_t kSideScreen = kMainMenuOnScreen | kMenus;
// The finished game's screens stand over its world, whose HUD still shows the score.
constexpr uint32_t kOverWorld = kInGame | kGameEnd | kWorldBehind | kHudLines;

// clang-format off
constexpr StateInfo kStates[] = {
    {gsPlaying,            "playing",              kPlay},
    {gsMainMenu,           "main menu",            kSideScreen},
    {gsOptions,            "options",              kSideScreen},
    {gsHelp,               "help",                 kSideScreen},
    {gsOptionsCountryEdit, "options country edit", kMenus},
    {gsOptionsKeyWait,     "options key wait",     kMenus},
    {gsControls,           "controls",             kSideScreen},
    {gsControlsKeyWait,    "controls key wait",    kMenus},
    {gsConfirmExitGame,    "confirm exit game",    kMenus},
    {gsHighScores,         "high scores",          kSideScreen | kMainMenuAtRest},
    {gsConfirmClearScores, "confirm clear scores", kMenus},
    {gsPaused,             "paused",               kPause},
    {gsLevelIntro,         "level intro",          kCursorStill | kDispatchPrints | kInGame | kLevelCaption | kPlayKeys},
    {gsConfirmExitToMenu,  "confirm exit to menu", kRailway | kWorldOnScreen | kHudLines | kInGame | kWorldBehind},
    {gsLevelStart,         "level start",          kDispatchPrints | kInGame | kBuildsLevel | kPlayKeys},
    {gsEntryForm,          "entry form",           kOverWorld},
    {gsEntryName,          "entry name",           kOverWorld},
    {gsEntryCountry,       "entry country",        kOverWorld},
    {gsHeroDead,           "hero dead",            kCursorStill | kGameEnd | kHudLines},
    {gsConfirmSendResult,  "confirm send result",  kOverWorld},
    {gsGameOver,           "game over",            kInGame | kGameEnd | kHudLines},
    {gsSending,            "sending",              kGameEnd | kWorldBehind | kHudLines},
    {gsConnectFailed,      "connect failed",       kOverWorld},
    {gsNameTaken,          "name taken",           kOverWorld},
    {gsStartChoice,        "start choice",         kMenus},
    {gsDailyWait,          "daily wait",           kMenus},
    {gsWorldScores,        "world scores",         kSideScreen | kMainMenuAtRest},
    {gsWatchingRun,        "watching run",         kHeroSounds | kRailway | kCursorStill | kWorldOnScreen | kHudLines},
};
// clang-format on

const std::array<const StateInfo*, 256>& InfoByState() {
    static const std::array<const StateInfo*, 256> rows = [] {
        std::array<const StateInfo*, 256> r{};
        // The pointers stay valid because kStates has static storage. Should two rows name the
        // same state, the later one wins.
        for (const StateInfo& info : kStates) r[info.state] = &info;
        return r;
    }();
    return rows;
}

} // namespace

bool KnownState(uint8_t state) {
    return InfoByState()[state] != nullptr;
}

const char* StateName(uint8_t state) {
    const StateInfo* info = InfoByState()[state];
    return info ? info->name : "unknown";
}

bool HasStateFlag(uint8_t state, StateFlag flag) {
    const StateInfo* info = InfoByState()[state];
    // The null check comes first, so an unlisted byte such as 5 yields false for every flag. For
    // gsPaused, kWorldOnScreen (8) is in the row and gives true, while kWorldMoves (1024) is not
    // and gives false.
    return info && (info->flags & flag) != 0;
}

std::vector<uint8_t> AllStates() {
    std::vector<uint8_t> states;
    for (const StateInfo& info : kStates) states.push_back(info.state);
    return states;
}
