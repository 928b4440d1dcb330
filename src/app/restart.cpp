#include "app/restart.h"

#include "app/program.h"
#include "menus/player_files.h"
#include "menus/web_links.h"
#include "scores/score_request.h"

// Once: the record travels on to later restarts, which must not open the page again.
void OpenRequestedPages(Program& p) {
    // The new copy stays where it is; one whose page could not be opened says so.
    if (p.RestartRecord.OpenHomePage == 1) OpenPageFollowed(p, kHomePageUrl, false);
    if (p.RestartRecord.OpenScoresPage == 1)
        OpenPageFollowed(p, scores::WorldPageUrl(p.ScoreService), false);
    p.RestartRecord.OpenHomePage = 0;
    p.RestartRecord.OpenScoresPage = 0;
}
