// A fresh program on the headless engine with a manual clock and a save folder of its
// own, started as the player starts it, with no menus or level code installed: hooks set
// by a test stand in for them.
#pragma once

#include "app/form.h"
#include "core/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        saveRoot = std::filesystem::temp_directory_path() /
                   ("korvanta_core_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(saveRoot);
        std::filesystem::create_directories(saveRoot / "data");
    }

    void TearDown() override {
        P.reset();
        std::filesystem::remove_all(saveRoot);
    }

    // A program over the save folder; Start() then creates the form and runs frame 0.
    Program& Make() {
        ProgramConfig config;
        config.backend = engine::Backend::Headless;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = saveRoot;
        config.clock = &clock;
        P.reset(); // one engine bound at a time: the old one unbinds before the new binds
        P = std::make_unique<Program>(config);
        return *P;
    }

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
            RunTimers(*P, P->FrameTick);
            clock.advance(ms);
        }
    }

    engine::Engine& E() { return P->engine; }

    bool Playing(Handle sound) { return E().sound(sound).playing; }

    std::filesystem::path saveRoot;
    engine::ManualClock clock{1000};
    std::unique_ptr<Program> P;
};
