#include "app/restart.h"

#include "app/form.h"
#include "app/launcher.h"
#include "app/settings_files.h"
#include "core/program.h"
#include "menus/web_links.h"
#include "scores/score_request.h"

void RestartInOtherMode(Program& p) {
    WriteRestartRecord(p, 1);
    if (InGameStates(p.GameState())) p.World.SaveGame();
    Interrupt(p, 2);
    p.Settings.Windowed = p.Settings.Windowed == 1 ? 0 : 1;
    WriteSettings(p, p.Settings);
}

std::string ScoresPageUrl(const Program& p) {
    return scores::WorldPageUrl(p.config.scoreService);
}

// Once: the record travels on to later restarts, which must not open the page again.
void OpenRequestedPages(Program& p) {
    if (p.RestartRecord.OpenHomePage == 1) OpenDocument(p, kHomePageUrl);
    if (p.RestartRecord.OpenScoresPage == 1) OpenDocument(p, ScoresPageUrl(p));
    p.RestartRecord.OpenHomePage = 0;
    p.RestartRecord.OpenScoresPage = 0;
}
