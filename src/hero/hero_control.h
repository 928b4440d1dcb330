// The hero's step in every frame of play: keys, movement, poses, pick-ups, the level end,
// then the weapons. The world update calls it first in each frame.
#pragma once

#include <cstdint>

class Program;
class THero;

void UpdateHero(Program& P);

// Movement pieces the step is made of, open for the saved-game reader and the tests.
void StopWalk(Program& P);
void LieDown(Program& P);
void StartCrawl(Program& P, uint8_t d);
void ShowCrouch(Program& P);
void EndCrouch(Program& P);
// The hero's box moved 0.2 toward its facing meets a solid prop.
bool BlockedAhead(Program& P);
// How far left of the scroll line the hero may stand, in tenths of a unit.
int32_t LeftLimitOf(const THero& H);
