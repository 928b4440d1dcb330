// The game record: counters, the hero, the scenery and the object lists of a level.
#pragma once

class Program;

class TGame {
public:
    explicit TGame(Program& program) : P(program) {}

private:
    Program& P;
};
