/*
 * Writes the restart record and the saved game that carry a session into the next copy, and drops
 * them once nothing is left to resume. KeepForRestart does the writing for restarts and for
 * KeepForNextStart. After a resume, ResumedGameKept decides whether later states and submissions
 * still update the record.
 */
#include "shell/restart.h"

#include "menus/player_files.h"
#include "shell/loading_bar.h"
#include "shell/shell.h"
#include "view/world_ops.h"

bool SaveGameInProgress(Shell& p) {
    const TRecordInputMenu& form = p.RecordInputMenuObj;
    return SaveGame(p, {p.EntryPosition, form.NameLength, form.NameLine});
}

void KeepForRestart(Shell& p, uint8_t shown) {
    WriteRestartRecord(p, shown);
    if (InGameStates(p.GameState())) SaveGameInProgress(p);
}

bool GameIsOn(uint8_t state) {
    return HasStateFlag(state, kInGame) || HasStateFlag(state, kGameEnd);
}

void KeepForNextStart(Shell& p) {
    const uint8_t state = p.GameState();
    if (!GameIsOn(state)) return;
    if (HasStateFlag(state, kLevelCaption) || HasStateFlag(state, kBuildsLevel)) {
        SetUpWorld(p);
        StartLevel(p, [&p] { NextBarStep(p); });
        // The state changes before KeepForRestart, which reads it to decide whether the game is
        // saved too.
        p.ChangeState(gsPaused);
    } else if (HasStateFlag(state, kWorldMoves) || state == gsConfirmExitToMenu) {
        p.ChangeState(gsPaused);
    }
    KeepForRestart(p, 1);
}

void KeepResumedGame(Shell& p) {
    const uint8_t state = p.GameState();
    p.ResumedGameKept = GameIsOn(state);
    if (!p.ResumedGameKept) {
        ForgetRestartFiles(p);
        return;
    }
    // Only the record is set to paused; the running game keeps its state.
    if (HasStateFlag(state, kWorldMoves)) p.RestartRecord.SavedState = gsPaused;
    p.RestartRecord.StartShown = 1; // the next start is the player's own
    WriteRestartRecordFile(p);
}

void LeaveHiddenCopy(Shell& p) {
    KeepResumedGame(p);
}

void KeepResumedSubmission(Shell& p) {
    if (!p.ResumedGameKept || p.GameState() != gsSending) return;
    auto sent = p.OnlineClient.Submission();
    // An unchanged submission is skipped, so the record is not written again every frame.
    if (!sent || sent == p.ResumedSubmission) return;
    p.ResumedSubmission = std::move(sent);
    WriteRestartRecord(p, 1);
}

void FollowResumedGame(Shell& p, uint8_t entered) {
    if (!p.ResumedGameKept) return;
    if (HasStateFlag(entered, kMenus)) {
        p.ResumedGameKept = false;
        // Entering a state with neither flag leaves the record as it stands.
        ForgetRestartFiles(p);
    } else if (HasStateFlag(entered, kGameEnd)) {
        KeepForRestart(p, 1);
    }
}

void RestartInOtherMode(Shell& p) {
    KeepForRestart(p, 1);
    p.Interrupt(2);
    // The settings carry the new mode over to the next copy; any value but 1 counts as full screen
    // and becomes 1.
    p.Settings.Windowed = p.Settings.Windowed == 1 ? 0 : 1;
    WriteSettings(p, p.Settings);
}
