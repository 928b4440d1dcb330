// The rules alone play the game the program plays: the keys of a scripted player, recorded
// as the program ran them, played again by a headless run of the same seed on a world of
// its own end in the same world, frame for frame.
#include "scripted_player.h"

#include "common/key_press.h"
#include "core/input_recording.h"
#include "world/game_run.h"

#include <random>
#include <string>
#include <vector>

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

// The game's generator, seeded as the program seeds it, writing down the range of every
// draw: two runs that drew the same were played alike.
class RecordedDraws : public DrawSource {
  public:
    explicit RecordedDraws(uint32_t seed) : generator_(seed) {}
    int Draw(int n) override {
        ranges.push_back(n);
        return static_cast<int>(generator_() % static_cast<uint32_t>(n));
    }
    std::vector<int> ranges;

  private:
    std::mt19937 generator_;
};

// What a run showed of the hits besides the rules: frames with the view shaken, with the
// hero flashing, with sparks in the air.
struct SeenEffects {
    int shaken = 0, flashing = 0, sparks = 0;
    void Look(const World& w) {
        const TVector2 d = w.engine.viewShake();
        shaken += d.x != 0 || d.y != 0;
        if (!w.Game.Hero) return;
        flashing += w.engine.sprite(w.Game.Hero->BSprite).flash > 0;
        sparks += w.engine.particle(w.Game.Sparks.System).alive > 0;
    }
};

class HeadlessRun : public ScriptedPlayer, public ::testing::WithParamInterface<uint32_t> {};

// The program plays with the screen shake on, the rules alone replay its keys with it off:
// the same game, frame for frame, with the same draws from the game's generator, while the
// program's hits flashed, threw sparks and shook the view.
TEST_P(HeadlessRun, PlaysTheGameTheProgramPlays) {
    const uint32_t seed = GetParam();
    RecordedDraws programDraws(seed);
    draws = &programDraws;
    MakeProgram(seed);
    ASSERT_EQ(P->Controls.ScreenShake, 1);
    SeenEffects seen;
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
        seen.Look(*P);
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
    RecordedDraws runDraws(seed);
    config.draws = &runDraws;
    World world(config);
    world.Controls.ScreenShake = 0;
    GameRun run(world, 1);
    InputReplay replay(events);
    SeenEffects runSeen;
    while (run.Frames() < frames && !run.Over()) {
        runClock.set(replay.Feed(world.engine, run.Frames()));
        run.Frame();
        runSeen.Look(world);
    }
    EXPECT_EQ(run.Frames(), frames);
    EXPECT_EQ(Digest(world), program);
    EXPECT_EQ(runDraws.ranges, programDraws.ranges);
    EXPECT_GT(seen.shaken, 0);
    EXPECT_GT(seen.flashing, 0);
    EXPECT_GT(seen.sparks, 0);
    EXPECT_EQ(runSeen.shaken, 0);
    EXPECT_GT(runSeen.flashing, 0) << "the flashes and sparks do not hang on the shake";
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessRun, ::testing::Values(3u, 8u, 21u));

} // namespace
