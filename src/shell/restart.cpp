#include "shell/restart.h"

#include "menus/player_files.h"
#include "shell/shell.h"
#include "world/savegame.h"

bool SaveGameInProgress(Shell& p) {
    const TRecordInputMenu& form = p.RecordInputMenuObj;
    return SaveGame(p, {p.EntryPosition, form.NameLength, form.NameLine});
}

void KeepForRestart(Shell& p, uint8_t shown) {
    WriteRestartRecord(p, shown);
    if (InGameStates(p.GameState())) SaveGameInProgress(p);
}

void RestartInOtherMode(Shell& p) {
    KeepForRestart(p, 1);
    p.Interrupt(2);
    p.Settings.Windowed = p.Settings.Windowed == 1 ? 0 : 1;
    WriteSettings(p, p.Settings);
}
