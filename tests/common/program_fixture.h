// The ground every program test stands on: a save folder of the test's own, a manual clock
// and at most one program on the headless engine, built from the game's own data.
#pragma once

#include "app/program.h"
#include "common/looks.h"
#include "common/recording_desktop.h"
#include "common/silent_service.h"
#include "view/world_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

class ProgramFixture : public ::testing::Test, public DrawnStage {
  protected:
    // `folder` names the save folder after the suite, so parallel test programs never share.
    explicit ProgramFixture(std::string folder) : folder_(std::move(folder)) {}

    void SetUp() override {
        // A parameterized test's name ends in "/N", which would make a folder inside one
        // that nothing removes.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        saveRoot = std::filesystem::temp_directory_path() /
                   (folder_ + "_" + std::to_string(::getpid()) + "_" + test);
        std::filesystem::remove_all(saveRoot);
        std::filesystem::create_directories(saveRoot / "data");
    }

    void TearDown() override {
        P.reset();
        std::filesystem::remove_all(saveRoot);
    }

    // A new program over the save folder, put together as the game puts it together, with
    // a desktop that starts nothing. The old program goes first: one engine is bound to the
    // thread at a time, and the binding is restored in destruction order.
    Program& MakeProgram(uint32_t seed = 1) {
        ProgramConfig config;
        config.backend = engine::Backend::Headless;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = saveRoot;
        config.clock = &clock;
        config.seed = seed;
        config.desktop = &desktop;
        config.draws = draws;
        config.scoreService = service.Url();
        config.playerGames = playerGames;
        P.reset();
        P = std::make_unique<Program>(config);
        return *P;
    }

    Stage& TheStage() override { return *P; }

    std::filesystem::path saveRoot;
    engine::ManualClock clock;
    RecordingDesktop desktop;
    // Where the program's random draws come from, when a test chooses them.
    DrawSource* draws = nullptr;
    // Games of a player (a key, game numbers, signed results), as a program started without
    // a fixed seed plays them.
    bool playerGames = false;
    // Where results are sent unless a test says otherwise: nothing ever comes back.
    SilentService service;
    std::unique_ptr<Program> P;

  private:
    std::string folder_;
};
