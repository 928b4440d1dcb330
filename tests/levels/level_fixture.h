// A fresh program on the headless engine with a manual clock, started as the player starts it
// (form creation, engine start, first frame) with the menus and the levels installed. Frames
// run as the program's own loop runs them: the clock moves 15 ms, a frame, then the form's
// timers.
#pragma once

#include "app/form.h"
#include "app/program.h"
#include "core/keys.h"
#include "shell/engine_init.h"
#include "shell/loading_bar.h"
#include "world/actors/bonuses.h"
#include "world/actors/props.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero.h"
#include "world/level.h"
#include "world/level_gen.h"
#include "world/scenery.h"

#include "common/program_fixture.h"
#include "view/world_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class LevelFixture : public ProgramFixture {
  protected:
    LevelFixture() : ProgramFixture("korvanta_levels") {}

    // With startGame the program begins a new game at once, as the --start option asks, at
    // `firstLevel` as --level asks.
    void Start(uint32_t seed = 1, bool startGame = false, int32_t firstLevel = 1) {
        MakeProgram(seed);
        ASSERT_TRUE(FormCreate(*P));
        if (startGame) StartGameAtLaunch(*P, firstLevel);
        Frame();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(15);
            E().frame();
            BetweenFrames(*P, P->FrameTick);
        }
    }

    // The main menu's Start, then the frame that builds level 1.
    void NewGame() {
        P->MainMenuObj.ChooseStart();
        Frame();
    }

    // Builds the level after `previous` straight away, without a frame of play after it.
    void BuildLevelAfter(int32_t previous) {
        if (G().WorldReady == 0) SetUpWorld(*P);
        ClearLevel(*P);
        G().SetLevel(previous);
        StartLevel(*P, [this] { NextBarStep(*P); });
    }

    // Esc, and YES in the question: the game is left for the menus.
    void LeaveForTheMenus() {
        E().keyDown(scan::Esc);
        Frame();
        E().keyUp(scan::Esc);
        P->ExitMenuObj.Answer(dcYes);
    }

    TGame& G() { return P->Game; }
    THero& H() { return *P->Game.Hero; }
    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }

    std::vector<std::string> PrintedTexts() {
        std::vector<std::string> texts;
        for (const auto& p : E().prints()) texts.push_back(p.text);
        return texts;
    }
};
