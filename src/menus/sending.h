// Sending a result to the score service from the game: the send dialog's Yes starts a
// run, and the frame thread carries out how the run ended at the start of the next frame
// (the client's thread never touches the game's state or the engine).
#pragma once

class Screens;

// One run with `name`, the current score and the player's country. The caller has set
// gsSending. False when a run is still under way.
bool StartSending(Screens& p);

// Called at the start of every frame. When a run has ended while the game still waits in
// gsSending: a failed connection opens the connect-failed dialog; a sent result leaves the
// game for the main menu. True when it changed the state.
bool CarryOutSendOutcome(Screens& p);
