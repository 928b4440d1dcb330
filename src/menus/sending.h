// Sending a result to the score service from the game: the send dialog's Yes starts a
// run, and the frame thread carries out how the run ended at the start of the next frame
// (the client's thread never touches the game's state or the engine).
#pragma once

#include "scores/score_client.h"

#include <optional>

class Screens;

// One run with the entry's name, the current score and the player's country, or the
// submission a restart broke off, sent again. The caller has set gsSending. False when a run
// is still under way.
bool StartSending(Screens& p);

// Called at the start of every frame. When a run has ended while the game still waits in
// gsSending: a failed connection or a refusal opens the connect-failed dialog (a refusal
// names itself, with the service's reason on standard error); a sent result leaves the game
// for the main menu, which says it was sent and the world rank it took. True when it changed
// the state.
bool CarryOutSendOutcome(Screens& p);

// The submission that may have reached the service and has no answer yet: the one of the
// run under way, or one whose answer never came, offered again at connect-failed.
std::optional<scores::EncodedSubmission> SubmissionOnItsWay(Screens& p);
