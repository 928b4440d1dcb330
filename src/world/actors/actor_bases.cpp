/*
 * Gives each new score and enemy its serial from the world.
 */
#include "world/actors/enemy.h"
#include "world/actors/score.h"
#include "world/world.h"

TScore::TScore(World& program) : Serial(program.NewSerial()), P(program) {}

TEnemy::TEnemy(World& program) : Serial(program.NewSerial()), P(program) {}
