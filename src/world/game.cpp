/*
 * Constructs and destroys the game record where the types its pointers own are complete.
 */
#include "world/game.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"

TGame::TGame(World& program) : P(program) {}

TGame::~TGame() = default;
