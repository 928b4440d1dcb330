#include "world/game.h"

#include "actors/bonus.h"
#include "actors/enemy.h"
#include "actors/props.h"
#include "core/program.h"
#include "hero/hero.h"

TGame::TGame(Program& program) : P(program) {}

TGame::~TGame() = default;
