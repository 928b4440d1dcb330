// The hero collects what it touches: shot-down score pop-ups and fallen bonuses.
#pragma once

class World;

// At most one pop-up and one bonus per frame, the first touched in list order.
void CollectPickups(World& P);
