// What the game's rules run on: the game's own random generator, the game record, the
// recording and the frame's time and actions, given as values. No engine, no picture and no
// sound: a program that plays a game by the rules alone builds one of these and nothing else
// (what shows a world is a Stage, view/stage.h).
#pragma once

#include "core/files.h"
#include "core/random.h"
#include "world/events.h"
#include "world/game.h"
#include "world/run_recorder.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct WorldConfig {
    std::filesystem::path saveRoot; // where data/*.dat are read and written
    FileOps* files = nullptr;       // not owned; the real file system when null
    uint32_t seed = 1;
    DrawSource* draws = nullptr; // not owned; the generator seeded with `seed` when null
};

class World {
  public:
    explicit World(const WorldConfig& config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

  private:
    std::filesystem::path saveRoot_;
    FileOps* files_;
    uint32_t nextGameSeed_;
    uint32_t made_ = 0;

  public:
    TRandom Rng;
    TGame Game;
    // The recording of the game being played.
    RunRecorder Run;
    // The frame being played: its tick on the game's clock and the play actions held in it
    // (RunAction bits). Whoever runs the rules sets them; the rules read no clock or key.
    uint32_t Now = 0;
    uint8_t Actions = 0;
    // What the rules did for whoever presents the world (none is kept while nobody does).
    WorldEvents Events;
    // A number of its own for everything the world makes (buildings, props, terrorists...),
    // by which whoever presents the world follows it from frame to frame.
    uint32_t NewSerial() { return ++made_; }

    // The seed of the next game begun: the program's own for its first game, and each
    // later one drawn from the one before.
    uint32_t TakeGameSeed();

    // A path under the save root for files the game writes (settings, records, saves).
    std::filesystem::path SavePath(const std::string& relative) const;
    // What the game's own files are written through; another from now on (a test that
    // stops a write at one of its steps), or the real file system again with null.
    FileOps& Files() const { return files_ ? *files_ : RealFiles(); }
    void UseFiles(FileOps* files) { files_ = files; }
};
