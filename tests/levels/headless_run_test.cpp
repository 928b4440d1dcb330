// The rules alone play the game the program plays: the keys of a scripted player, recorded
// as the program ran them, played again by a headless run of the same seed on a world of
// its own end in the same world, frame for frame.
#include "scripted_player.h"

#include "common/key_press.h"
#include "core/input_recording.h"
#include "world/game_run.h"

#include <string>

namespace {

// What the two must agree on: the counters, where the hero is and what he does, and the
// terrorists' and bonuses' places.
std::string Digest(const World& w) {
    const TGame& g = w.Game;
    std::string d = std::to_string(g.GetLevel()) + " " + std::to_string(g.GetScore()) + " " +
                    std::to_string(g.GetLives()) + " " + std::to_string(g.GetEnergy()) + " " +
                    std::to_string(g.GetArmor()) + " " + std::to_string(g.Weapon());
    if (!g.Hero) return d;
    const THero& h = *g.Hero;
    d += " hero " + std::to_string(double(h.X)) + " " + std::to_string(double(h.Y)) + " " +
         std::to_string(h.ScrollDistance) + " " + std::to_string(h.Dying);
    for (const auto& e : g.Enemies)
        d += " e" + std::to_string(double(e->X)) + "," + std::to_string(e->Energy);
    for (const auto& b : g.Bonuses) d += " b" + std::to_string(double(b->X));
    return d;
}

class HeadlessRun : public ScriptedPlayer, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(HeadlessRun, PlaysTheGameTheProgramPlays) {
    const uint32_t seed = GetParam();
    MakeProgram(seed);
    P->Recorder.emplace();
    ASSERT_TRUE(FormCreate(*P));
    StartGameAtLaunch(*P);
    Frame(); // the engine starts and level 1 is built and played
    // Long enough for level starts, lives lost and the pause: the scripted player and, now
    // and then, the pause key pressed twice.
    for (int i = 0; i < 12000 && P->GameState() != gsHeroDead; ++i) {
        if (i % 1500 == 700)
            PressKey(
                E(), [this] { Frame(); }, scan::Pause);
        if (i % 1500 == 760)
            PressKey(
                E(), [this] { Frame(); }, scan::Pause);
        Step();
    }
    const uint64_t frames = P->Frames;
    const std::string program = Digest(*P);
    ASSERT_TRUE(G().GetLevel() > 1 || G().GetLives() < 3)
        << "the test wants a level change or a life lost: " << program;
    const std::vector<InputEvent> events = P->Recorder->Events();
    P.reset();

    engine::ManualClock runClock(kFirstFrameTick);
    WorldConfig config;
    config.engine.assetRoot = KORVANTA_BUILD_DIR;
    config.engine.clock = &runClock;
    config.saveRoot = saveRoot;
    config.seed = seed;
    World world(config);
    GameRun run(world, 1);
    InputReplay replay(events);
    while (run.Frames() < frames && !run.Over()) {
        runClock.set(replay.Feed(world.engine, run.Frames()));
        run.Frame();
    }
    EXPECT_EQ(run.Frames(), frames);
    EXPECT_EQ(Digest(world), program);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessRun, ::testing::Values(3u, 8u, 21u));

} // namespace
