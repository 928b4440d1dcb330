// Programs on the headless engine with a manual clock over one save folder: one plays and
// saves, the next is started from the restart record and restores, as two processes would.
#pragma once

#include "app/form.h"
#include "app/program.h"
#include "app/settings_files.h"
#include "core/files.h"
#include "core/settings_file.h"
#include "shell/engine_init.h"
#include "shell/loading_bar.h"
#include "shell/restart.h"
#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/level.h"
#include "world/savegame.h"

#include "common/program_fixture.h"
#include "view/world_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

class SaveFixture : public ProgramFixture {
  public:
    using Bytes = std::vector<uint8_t>;

    SaveFixture() : ProgramFixture("korvanta_save") {}

    // A fresh program with everything installed, created and through its first frame.
    void Start(uint32_t seed = 7) {
        MakeProgram(seed);
        ASSERT_TRUE(FormCreate(*P));
        Frame();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(15);
            P->engine.frame();
            BetweenFrames(*P, P->FrameTick);
        }
    }

    // A game from the main menu's Start, playing level 1.
    void StartPlaying() {
        P->MainMenuObj.ChooseStart();
        Frame();
        ASSERT_EQ(P->GameState(), gsPlaying);
    }

    // Builds the level after `previous` at once and plays it.
    void PlayLevelAfter(int32_t previous) {
        TGame& g = P->Game;
        g.ClearLevel();
        g.SetLevel(previous);
        StartLevel(*P, [this] { NextBarStep(*P); });
        P->ChangeState(gsPlaying);
    }

    // What the old process leaves before it restarts in `state`.
    void LeaveRestartRecord(uint8_t state) {
        TRestartRecord r;
        r.StartShown = 1;
        r.SavedState = state;
        r.SavedInMenus = 0;
        ASSERT_TRUE(WriteFileAtomic(File("data/boss.dat"), EncodeRestartRecord(r)));
    }

    // Saves the game of the running program and starts the next one from it.
    void SaveAndRestart(uint8_t state = gsPlaying) {
        P->ChangeState(state);
        ASSERT_TRUE(SaveGameInProgress(*P));
        LeaveRestartRecord(state);
        Start();
    }

    std::filesystem::path File(const std::string& name) const { return saveRoot / name; }

    Bytes Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    void Put(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(WriteFileAtomic(File(name), bytes));
    }

    TGame& G() { return P->Game; }
    THero& H() { return *P->Game.Hero; }
    bool Visible(Handle sprite) { return P->engine.sprite(sprite).visible; }

    // Runs between the program's construction and its form's creation.
};
