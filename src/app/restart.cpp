#include "app/restart.h"

#include "app/program.h"
#include "menus/web_links.h"
#include "scores/score_request.h"

// Once: the record travels on to later restarts, which must not open the page again.
void OpenRequestedPages(Program& p) {
    if (p.RestartRecord.OpenHomePage == 1) p.Desk().Open(kHomePageUrl);
    if (p.RestartRecord.OpenScoresPage == 1) p.Desk().Open(scores::WorldPageUrl(p.ScoreService));
    p.RestartRecord.OpenHomePage = 0;
    p.RestartRecord.OpenScoresPage = 0;
}
