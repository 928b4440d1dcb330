/*
 * Asks the CheckHighScore hook; an unset hook counts as no.
 */
#include "menus/score_links.h"

#include "core/program.h"

bool ScoreEntersTable(Program& p) {
    return p.Hooks.CheckHighScore && p.Hooks.CheckHighScore();
}
