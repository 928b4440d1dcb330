/*
 * Checks how a level is built, played out and followed by the next: loading pictures, city and
 * train levels, lost lives, the railway sound, bonuses and the launch options. Two parameterized
 * fixtures try chosen levels of both kinds, while LevelFlow carries a game through its caption and
 * loading states. Starting a level adds one to the stored number, so the tests set the number of
 * the level before the wanted one. On the way through gsLevelStart the building happens inside a
 * frame, so a test must run one before it looks at the new level.
 */
#include "level_fixture.h"

#include "app/options.h"
#include "core/keys.h"
#include "shell/keyboard.h"
#include "world/hero/hero_damage.h"

#include <algorithm>

namespace {

struct KindCase {
    int32_t previous; // the level left before this one
    bool train;
};

class LevelStartBar : public LevelFixture, public ::testing::WithParamInterface<KindCase> {};

// What each drawn frame showed of the loading screen.
struct Drawn {
    // The bar's texture rather than its sprite: the bar advances by changing pictures, so this
    // handle tells one step from the next.
    Handle bar;
    bool barShown, cityShown, trainShown, tilesShown;
};

TEST_P(LevelStartBar, PassesThroughAllTenPicturesInOrderEachDrawn) {
    Start();
    SetUpWorld(*P);
    G().SetLevel(GetParam().previous);
    const SharedAssets& s = P->Assets;
    std::vector<Drawn> drawn;
    // Building draws several frames inside the single Frame call below, so the observer is the
    // only place where each of them can be seen. It holds references to locals and has to be
    // removed before they go out of scope.
    E().setRenderObserver([&] {
        drawn.push_back({E().sprite(s.LoadingBarSprite).texture, Visible(s.LoadingBarSprite),
                         Visible(s.CityLoadingSprite), Visible(s.TrainLoadingSprite),
                         Visible(P->View.Scenery.Back[0].Sprite)});
    });
    // The caption's timer brings up the loading picture; the next frame builds the level.
    P->ChangeState(gsLevelIntro);
    // The state is changed by hand, so the test need not wait out the caption.
    P->ChangeState(gsLevelStart);
    ASSERT_EQ(P->GameState(), gsLevelStart);
    Frame();
    E().setRenderObserver(nullptr);

    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(G().GetLevel(), GetParam().previous + 1);
    EXPECT_EQ(G().TrainLevel, GetParam().train ? 1 : 0);

    // Every frame drawn while the level was made shows the bar over the right picture.
    std::vector<Handle> steps;
    for (const Drawn& d : drawn) {
        // The first frame without the bar ends the loading part; what is drawn after it belongs to
        // the world.
        if (!d.barShown) break;
        EXPECT_EQ(d.trainShown, GetParam().train);
        EXPECT_EQ(d.cityShown, !GetParam().train);
        EXPECT_FALSE(d.tilesShown);
        // Consecutive frames with the same picture count once. A picture that came back later
        // would still add an entry and fail the comparison.
        if (steps.empty() || steps.back() != d.bar) steps.push_back(d.bar);
    }
    // Entry 0 is left out, so the first frame drawn must already show entry 1.
    std::vector<Handle> expected(s.LoadingBarTextures.begin() + 1, s.LoadingBarTextures.end());
    EXPECT_EQ(steps, expected);

    // Then the world is on screen and the loading screen gone.
    ASSERT_FALSE(drawn.empty());
    const Drawn& last = drawn.back();
    EXPECT_FALSE(last.barShown);
    EXPECT_FALSE(last.cityShown || last.trainShown);
    EXPECT_TRUE(last.tilesShown);
    EXPECT_TRUE(Visible(HUD().PanelSprite));
    EXPECT_EQ(G().GetArmor(), 0);
    EXPECT_EQ(G().Weapon(), 1);
    EXPECT_FALSE(Visible(HL().ArmorSprite));
    EXPECT_EQ(H().Y, H().GroundY);
}

// The level built is one above each number: 1 and 4 are city levels, 3 and 6 train levels.
INSTANTIATE_TEST_SUITE_P(Kinds, LevelStartBar,
                         ::testing::Values(KindCase{0, false}, KindCase{2, true},
                                           KindCase{3, false}, KindCase{5, true}));

TEST_F(LevelFixture, TheStepsOfBothKindsBuildEveryTileOnceAndMoveTheBarEightTimes) {
    for (bool train : {false, true}) {
        const auto steps = LevelStartSteps(train);
        // Only the number of times each tile is built is checked here, not the order.
        for (LevelStep tile :
             {LevelStep::Background1, LevelStep::Background2, LevelStep::Background3,
              LevelStep::Background4, LevelStep::Foreground1, LevelStep::Foreground2,
              LevelStep::Foreground3, LevelStep::Foreground4})
            EXPECT_EQ(std::count(steps.begin(), steps.end(), tile), 1);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), LevelStep::BarStep), 8);
    }
}

struct NumberCase {
    int32_t level;
    bool train;
};

class LevelKind : public LevelFixture, public ::testing::WithParamInterface<NumberCase> {};

// Covers the numbers on both sides of a multiple of three, such as 2, 3 and 4, by building each
// level directly, without the loading states.
TEST_P(LevelKind, EveryThirdLevelIsATrainLevel) {
    Start();
    BuildLevelAfter(GetParam().level - 1);
    const bool train = GetParam().train;
    EXPECT_EQ(G().TrainLevel, train ? 1 : 0);
    // The ground line is two units higher on a train, so the hero's height depends on the kind of
    // level.
    EXPECT_EQ(H().GroundY, train ? -6 : -8);
    // Wagons and buildings exclude each other: a level has one list filled and the other empty.
    EXPECT_EQ(G().Wagons.empty(), !train);
    EXPECT_EQ(G().Buildings.empty(), train);
    const std::string picture = E().sprite(P->View.Scenery.Back[0].Sprite).texturePath;
    EXPECT_NE(picture.find(train ? "BackgroundTrain1" : "BackgroundCity1"), std::string::npos)
        << picture;
}

INSTANTIATE_TEST_SUITE_P(Numbers, LevelKind,
                         ::testing::Values(NumberCase{1, false}, NumberCase{2, false},
                                           NumberCase{3, true}, NumberCase{4, false},
                                           NumberCase{5, false}, NumberCase{6, true},
                                           NumberCase{9, true}));

class LevelFlow : public LevelFixture {
  protected:
    // Plays the frames of the hero's dying animation to its end.
    void Die() {
        // Armor is added to the 5 points of a full energy, so the blow kills whatever armor is
        // worn: with armor 3 it would be 8.
        DamageHero(*P, 5 + G().GetArmor());
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on and reports
        // through its own checks.
        ASSERT_EQ(H().Dying, 1);
        // At 15 ms a frame the limit is 3 seconds of game time, so an animation that never ends
        // fails the test instead of hanging it.
        for (int i = 0; i < 200 && P->GameState() == gsPlaying; ++i) Frame();
    }

    // Frames until the caption's two seconds are over and the next level is built.
    void WaitForNextLevel() {
        // Two seconds take 134 frames of 15 ms, so 200 leave room to spare.
        for (int i = 0; i < 200 && P->GameState() == gsLevelIntro; ++i) Frame();
        ASSERT_EQ(P->GameState(), gsLevelStart);
        Frame();
        ASSERT_EQ(P->GameState(), gsPlaying);
    }

    // Compares whole texts, case included: "LEVEL2" on the HUD and "Level 2" in the caption are
    // different texts.
    bool Captioned(const std::string& text) {
        const auto texts = PrintedTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(LevelFlow, NewGameStartsCityLevel1AndTheLevelEndCaptionsLevel2) {
    Start();
    NewGame();
    ASSERT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(G().GetLevel(), 1);
    EXPECT_EQ(G().TrainLevel, 0);
    EXPECT_TRUE(Captioned("LEVEL1"));

    // Walk past the end of the level.
    H().ScrollDistance = 4958;
    E().keyDown(scan::Right);
    for (int i = 0; i < 5 && P->GameState() == gsPlaying; ++i) Frame();
    E().keyUp(scan::Right);
    ASSERT_EQ(P->GameState(), gsLevelIntro);
    EXPECT_TRUE(G().Enemies.empty());
    Frame();
    EXPECT_TRUE(Captioned("Level 2"));
    EXPECT_FALSE(Visible(HUD().PanelSprite));
    WaitForNextLevel();
    EXPECT_EQ(G().GetLevel(), 2);
    EXPECT_EQ(G().TrainLevel, 0);
    EXPECT_FALSE(Captioned("Level 2"));
    EXPECT_TRUE(Captioned("LEVEL2"));
    EXPECT_FALSE(G().Buildings.empty());
    EXPECT_LT(H().ScrollDistance, 10); // a new level, walked from its start
}

TEST_F(LevelFlow, LosingALifeOnLevel3ReplaysATrainLevel3WithOneLifeLess) {
    Start();
    NewGame();
    // Level 2 was just left.
    ClearLevel(*P);
    G().SetLevel(2);
    P->ChangeState(gsLevelIntro);
    P->ChangeState(gsLevelStart);
    Frame();
    ASSERT_EQ(G().GetLevel(), 3);
    ASSERT_EQ(G().TrainLevel, 1);
    Frame();
    EXPECT_TRUE(E().sound(P->Assets.RailwaySound).playing);
    ASSERT_EQ(G().GetLives(), 3);

    Die();
    ASSERT_EQ(P->GameState(), gsLevelIntro);
    // The number is taken back by one, because the next start adds one again: 3 becomes 2, then 3.
    EXPECT_EQ(G().GetLevel(), 2);
    EXPECT_EQ(G().GetLives(), 2);
    EXPECT_EQ(G().GetEnergy(), 5);
    Frame();
    EXPECT_TRUE(Captioned("Level 3"));
    EXPECT_FALSE(E().sound(P->Assets.RailwaySound).playing);

    bool trainPictureShown = false;
    // The picture is visible only while the level is being built, so any drawn frame that shows it
    // is enough; after the wait it would be too late to look.
    E().setRenderObserver([&] { trainPictureShown |= Visible(P->Assets.TrainLoadingSprite); });
    WaitForNextLevel();
    E().setRenderObserver(nullptr);
    EXPECT_TRUE(trainPictureShown);
    EXPECT_EQ(G().GetLevel(), 3);
    EXPECT_EQ(G().TrainLevel, 1);
    EXPECT_FALSE(G().Wagons.empty());
    EXPECT_EQ(G().GetLives(), 2);
    EXPECT_EQ(E().sprite(HUD().LivesSprite).texture, HUD().LivesTexture(2));
    EXPECT_TRUE(Visible(HUD().LivesSprite));
    EXPECT_EQ(E().sprite(HUD().EnergySprite).texture, HUD().EnergyTexture(5));
    Frame();
    EXPECT_TRUE(E().sound(P->Assets.RailwaySound).playing);
}

// Unlike a life lost with others left, this death skips the caption and leaves the number alone,
// as no replay follows.
TEST_F(LevelFlow, LosingTheLastLifeKeepsTheLevelAndShowsGameOver) {
    Start();
    NewGame();
    G().SetLives(1);
    Die();
    EXPECT_EQ(P->GameState(), gsHeroDead);
    EXPECT_EQ(G().GetLevel(), 1);
    EXPECT_TRUE(Visible(P->Assets.GameOverSprite));
}

TEST_F(LevelFlow, RailwayNoiseOnLevel3OnlyNotOnLevel6) {
    Start();
    NewGame();
    for (int32_t previous : {2, 5}) {
        ClearLevel(*P);
        G().SetLevel(previous);
        P->ChangeState(gsLevelIntro);
        P->ChangeState(gsLevelStart);
        // The first frame builds the level, the second plays it.
        Frame(2);
        ASSERT_EQ(G().TrainLevel, 1);
        // Both are train levels, so the noise depends on the number and not on the kind. The
        // message gives the level that failed.
        EXPECT_EQ(E().sound(P->Assets.RailwaySound).playing, previous == 2) << previous + 1;
    }
}

// Relies on level 1 of the default seed holding at least two bonuses.
TEST_F(LevelFlow, ABonusComesIntoPlayOnlyOnceItIsNearerThan17) {
    Start();
    NewGame();
    TBonus& b = *G().Bonuses.front();
    // Exactly on the limit, which must still count as too far.
    b.X = 17;
    Frame();
    EXPECT_EQ(b.Active, 0);
    EXPECT_FALSE(Visible(Look(b).Sprite));
    b.X = 16.9L;
    Frame();
    EXPECT_EQ(b.Active, 1);
    EXPECT_EQ(b.Flying, 1);
    EXPECT_TRUE(Visible(Look(b).Sprite));
    // From the next frame on it flies left.
    Frame();
    // It came into play at 16.9 without moving in that frame, and one frame of flight takes off
    // 0.4.
    EXPECT_NEAR(static_cast<double>(b.X), 16.5, 1e-6);
    EXPECT_NEAR(E().sprite(Look(b).Sprite).location.x, 16.5, 1e-4);
    // A taken one never comes back.
    TBonus& taken = *G().Bonuses[1];
    // Well within 17, so only the Taken mark can keep it out of play.
    taken.X = 0;
    taken.Taken = 1;
    Frame();
    EXPECT_EQ(taken.Active, 0);
    EXPECT_FALSE(Visible(Look(taken).Sprite));
}

TEST_F(LevelFlow, StartOptionBeginsANewGameOnTheFirstFrame) {
    const std::vector<std::string> args{"--headless", "--start"};
    const auto parsed = ParseCommandLine(args);
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.start);

    // The game is begun before the first frame, so one frame is enough to be playing, with no menu
    // in between.
    Start(1, parsed.options.start);
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(P->InMenus, 0);
    EXPECT_EQ(G().GetLevel(), 1);
    EXPECT_EQ(G().TrainLevel, 0);
    EXPECT_FALSE(Visible(P->Assets.MenuBackgroundSprite));
    EXPECT_FALSE(Visible(P->Assets.CursorSprite));
    EXPECT_TRUE(Visible(P->View.Scenery.Back[0].Sprite));
    Frame();
    EXPECT_TRUE(Captioned("LEVEL1"));
}

TEST_F(LevelFlow, LevelOptionBeginsTheNewGameAtThatLevel) {
    const std::vector<std::string> args{"--headless", "--start", "--level", "3"};
    const auto parsed = ParseCommandLine(args);
    ASSERT_EQ(parsed.error, "");
    // An absent level does not equal 3, so this also guards the dereference below.
    ASSERT_EQ(parsed.options.level, 3);

    Start(1, parsed.options.start, *parsed.options.level);
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(G().GetLevel(), 3);
    EXPECT_EQ(G().TrainLevel, 1);
    EXPECT_FALSE(G().Wagons.empty());
    EXPECT_EQ(G().GetLives(), 3);
    EXPECT_EQ(G().GetScore(), 0);
    EXPECT_NE(UsageText().find("--level N"), std::string::npos);
}

TEST_F(LevelFlow, LevelOptionRefusesWhatItCannotStart) {
    const std::vector<std::vector<std::string>> refused{
        {"--level", "3"}, // without --start there is no new game to begin
        {"--start", "--level", "0"},
        {"--start", "--level", "-2"},
        {"--start", "--level", "three"},
        {"--start", "--level", "1000"},
        {"--start", "--level"},
    };
    for (const auto& args : refused) {
        // Names the case by its last word in a failure message.
        SCOPED_TRACE(args.back());
        EXPECT_NE(ParseCommandLine(args).error, "");
    }
}

// Level 2 ends with the hero in the air, Right held; on the train level after it he walks
// on his legs and their shadow, and his upper body stays on his legs.
TEST_F(LevelFlow, OnTheTrainLevelAfterAJumpTheHeroWalksOnHisLegs) {
    for (uint32_t seed : {1u, 7u}) {
        SCOPED_TRACE(seed);
        Start(seed, true, 2);
        ASSERT_EQ(G().GetLevel(), 2);
        // Far enough from the end for the jump to begin on level 2, near enough for the hero to
        // cross the end before he lands.
        H().ScrollDistance = 4930;
        E().keyDown(scan::Up);
        // The jump does not rise at once, so Up is held until it does.
        for (int i = 0; i < 200 && !H().Rising; ++i) Frame();
        E().keyUp(scan::Up);
        E().keyDown(scan::Right);
        for (int i = 0; i < 100 && P->GameState() == gsPlaying; ++i) Frame();
        ASSERT_EQ(P->GameState(), gsLevelIntro);
        WaitForNextLevel();
        ASSERT_EQ(G().TrainLevel, 1);
        for (int i = 0; i < 120 && P->GameState() == gsPlaying && !H().Dying; ++i) {
            Frame();
            if (H().Dying) break; // a wagon gap: the dying pose stands for the hero
            if (H().LandCrouch || H().JumpCrouch) continue; // so does the crouch
            for (Handle layer : {HL().SSprite, HL().ShSprite}) {
                ASSERT_TRUE(Visible(layer)) << "frame " << i;
                ASSERT_NE(E().sprite(layer).texturePath, "") << "frame " << i;
            }
            // In the air the layers must be visible, but the heights below hold only on the
            // ground.
            if (H().Rising || H().Falling || H().LandCrouch) continue;
            const float legs = E().sprite(HL().SSprite).location.y;
            const float body = E().sprite(HL().BSprite).location.y;
            ASSERT_NEAR(body - legs, 2.1f, 1e-4) << "frame " << i;
            // The shadow is on the support, not a jump's height above it.
            const float shadow = E().sprite(HL().ShSprite).location.y;
            // On the bare train ground at -6, with no lift, the shadow lies at -7.
            ASSERT_NEAR(shadow, H().GroundY + H().SupportLift - 1, 1e-4) << "frame " << i;
        }
        E().keyUp(scan::Right);
    }
}

} // namespace
