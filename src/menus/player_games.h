// The player and the game numbers as the screens keep them (docs/players.md): the key pair
// in data/player.key, made at the first start; the game number on hand in data/game.num,
// asked for ahead of the game that takes it; the recordings the service has not yet taken,
// in data/outbox. Only a program of player games (not one given a fixed seed) has them.
#pragma once

#include "core/game_number.h"
#include "scores/score_client.h"

#include <optional>
#include <string>

class Screens;
struct RunFile;

// At the start: the key (a missing one is made, a damaged one set aside and replaced, and
// the player told), the number on hand, the recordings kept sent again, and a number asked
// for when none is on hand.
void LoadPlayer(Screens& p);

// A new game begins: the daily game when the player chose the daily run; else the number on
// hand, or one of its own when there is none (the game is offline then), and the next one
// is asked for. A game of no player without a key.
GameOrigin TakeGameOrigin(Screens& p);

// What the online client brought at the start of a frame: a daily game (menus/daily_run.h)
// and a game number are kept, a recording taken or refused for good is no longer kept, and
// the player hears whether a recording taken was verified.
void TakeClientNews(Screens& p);

// The signer of a recording's submission: the player's key, when the game was played with
// it.
std::optional<scores::SubmissionSigner> SignerOf(const Screens& p, const RunFile& run);

// A recording whose result is about to go to the service, kept until the service has
// taken it or refused it for good (the online client calls this on its own thread, so it
// touches the save folder alone); a kept one no longer kept; and the kept ones, sent again.
void KeepUpload(Screens& p, const scores::RunUpload& upload);
void DropKeptUpload(Screens& p, const std::string& digest);
void SendKeptUploads(Screens& p);
