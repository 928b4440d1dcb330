// The daily run as the screens keep it (docs/daily.md): one set of levels for everyone each
// day, from a number the score service issues with the day's seed. START offers it beside
// a game of the game's own; choosing it takes the daily game kept for today, or asks the
// service for one while a dialog waits (the frame goes on). The number is kept in
// data/daily.num as soon as it comes, since its attempt is spent when it is issued, and
// stays there with the game it began, so that the HUD names it after a restart too.
#pragma once

#include "core/game_number.h"
#include "scores/score_request.h"

#include <optional>
#include <string>

class Screens;
struct RunFile;

// Whether START offers the daily run: a program of the player's games, with a key.
bool DailyRunOffered(const Screens& p);

// At the start: the daily game kept, if any (a damaged file is set aside).
void LoadDailyGame(Screens& p);

// DAILY: the daily game kept for today begins at once; else one is asked for and the
// dialog waits for it.
void ChooseDailyRun(Screens& p);

// What the client brought at the start of a frame: a daily game is kept, and the waiting
// dialog begins it, or goes back to the choice saying why none came (a daily run asked for
// on the command line ends the program then, with the reason).
void TakeDailyNews(Screens& p);

// The daily game chosen, as the game about to begin takes it (once): its origin, and the
// kept file marked begun. Nothing when the daily run was not chosen.
std::optional<GameOrigin> TakeDailyOrigin(Screens& p);

// The day and seed of a recording of a daily game, for its signed submission; nothing for
// any other.
std::optional<scores::DailySeal> DailySealOf(const RunFile& run);

// The game being played, or whose end is on screen, is a daily game; and whether the service
// gave it for practice (the kept daily game says; else it is the day's ranked attempt).
bool IsDailyGame(const Screens& p);
bool IsDailyPractice(const Screens& p);

// The HUD's word on the game: "DAILY RUN", or "DAILY RUN - PRACTICE", over a daily game
// and its end; "" otherwise.
std::string DailyMark(const Screens& p);
