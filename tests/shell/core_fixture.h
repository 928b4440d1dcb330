// A fresh program on the headless engine with a manual clock and a save folder of its
// own, started as the player starts it, with no menus or level code installed: hooks set
// by a test stand in for them.
#pragma once

#include "app/form.h"
#include "app/program.h"

#include "common/program_fixture.h"

#include <gtest/gtest.h>

#include <string>

class CoreFixture : public ProgramFixture {
  protected:
    CoreFixture() : ProgramFixture("korvanta_core") {}

    // A program over the save folder; Start() then creates the form and runs frame 0.
    Program& Make() { return MakeProgram(); }

    Program& Start() {
        if (!P) Make();
        EXPECT_TRUE(FormCreate(*P));
        Frame();
        return *P;
    }

    // Frames as the form runs them: the frame, then the timers, then time moves on.
    void Frame(int count = 1, uint32_t ms = 15) {
        for (int i = 0; i < count; ++i) {
            P->engine.frame();
            BetweenFrames(*P, P->FrameTick);
            clock.advance(ms);
        }
    }

    bool Playing(Handle sound) { return E().sound(sound).playing; }
};
