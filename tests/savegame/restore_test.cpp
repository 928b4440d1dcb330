#include "save_fixture.h"
#include "shell/restart.h"

#include "core/keys.h"
#include "engine/engine.h"
#include "shell/keyboard.h"
#include "view/hud.h"
#include "world/actors/bonus.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero_control.h"
#include "world/hero/hero_damage.h"
#include "world/save_bytes.h"
#include "world/scenery.h"

#include <functional>
#include <map>
#include <tuple>

namespace {

class Restore : public SaveFixture {
  protected:
    // What a restored level must keep of the saved one.
    struct Snapshot {
        int32_t level, score, energy, lives, scroll, lineOffset;
        uint8_t train;
        size_t buildings, wagons, props, enemies;
        std::vector<std::pair<float, float>> back, front;
        std::vector<long double> enemyX;
        int32_t weapon, charge, armor;
        std::vector<std::tuple<long double, long double, uint8_t, uint8_t>> bonuses;
    };

    Snapshot Take() {
        Snapshot s{G().GetLevel(),
                   G().GetScore(),
                   G().GetEnergy(),
                   G().GetLives(),
                   H().ScrollDistance,
                   H().LineOffset,
                   G().TrainLevel,
                   G().Buildings.size(),
                   G().Wagons.size(),
                   G().Props.size(),
                   G().Enemies.size(),
                   {},
                   {},
                   {},
                   G().Weapon(),
                   H().Charge,
                   G().GetArmor(),
                   {}};
        for (auto& b : G().Bonuses) s.bonuses.emplace_back(b->X, b->Y, b->Active, b->Taken);
        for (auto& t : G().BackTiles) s.back.emplace_back(t.Pos.x, t.Pos.y);
        for (auto& t : G().FrontTiles) s.front.emplace_back(t.Pos.x, t.Pos.y);
        for (auto& e : G().Enemies) s.enemyX.push_back(e->X);
        return s;
    }

    void ExpectRestored(const Snapshot& s) {
        EXPECT_EQ(P->GameState(), gsPlaying);
        EXPECT_EQ(P->InMenus, 0);
        EXPECT_EQ(G().GetLevel(), s.level);
        EXPECT_EQ(G().GetScore(), s.score);
        EXPECT_EQ(G().GetEnergy(), s.energy);
        EXPECT_EQ(G().GetLives(), s.lives);
        EXPECT_EQ(G().TrainLevel, s.train);
        EXPECT_EQ(H().ScrollDistance, s.scroll);
        EXPECT_EQ(H().LineOffset, s.lineOffset);
        EXPECT_EQ(G().Buildings.size(), s.buildings);
        EXPECT_EQ(G().Wagons.size(), s.wagons);
        // A wagon's roof box comes back once, from the props.
        EXPECT_EQ(G().Props.size(), s.props);
        ASSERT_EQ(G().Enemies.size(), s.enemies);
        // The restored program has run one frame since: walking terrorists and the tiles of
        // a train level have moved on by one step.
        const double step = s.train == 1 ? 0.21 : 0.0;
        for (size_t i = 0; i < s.enemies; ++i) {
            const TEnemy& e = *G().Enemies[i];
            if (e.Walking == 0 && e.Dying == 0)
                EXPECT_EQ(e.X, s.enemyX[i]);
            else
                EXPECT_NEAR(static_cast<double>(e.X), static_cast<double>(s.enemyX[i]), 0.21);
        }
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(G().BackTiles[i].Pos.x, s.back[i].first, step);
            EXPECT_EQ(G().BackTiles[i].Pos.y, s.back[i].second);
            EXPECT_NEAR(G().FrontTiles[i].Pos.x, s.front[i].first, step);
            EXPECT_EQ(G().FrontTiles[i].Pos.y, s.front[i].second);
        }
        // The weapon and the armor in use, on the HUD and on the hero (the charge goes with
        // the first frame, as the charge key is not held: see the paused test below).
        EXPECT_EQ(G().Weapon(), s.weapon);
        EXPECT_EQ(G().GetArmor(), s.armor);
        EXPECT_EQ(E().sprite(HL().ArmorSprite).visible, s.armor > 0);
        EXPECT_EQ(E().sprite(HUD().WeaponSignSprite).texture, HUD().WeaponSignTexture(s.weapon));
        // The bonuses where they were (those in flight a frame on), shown as they were.
        ASSERT_EQ(G().Bonuses.size(), s.bonuses.size());
        for (size_t i = 0; i < s.bonuses.size(); ++i) {
            const TBonus& b = *G().Bonuses[i];
            const auto& [x, y, active, taken] = s.bonuses[i];
            EXPECT_EQ(b.Active, active);
            EXPECT_EQ(b.Taken, taken);
            EXPECT_NEAR(double(b.X), double(x), 0.41);
            EXPECT_NEAR(double(b.Y), double(y), 0.21);
            EXPECT_EQ(E().sprite(Look(b).Sprite).visible, active && !taken);
        }
        for (auto& e : G().Enemies)
            if (e->Walking == 0) {
                EXPECT_EQ(e->FacingRight, 0);
                EXPECT_EQ(E().sprite(Look(*e).Sprite).texture, Look(*e).TexLeft[1]);
            }
        // The saved game stays whole for a crash in the resumed game: it is read again.
        EXPECT_EQ(std::filesystem::exists(File("data/bld.dat")), G().TrainLevel == 0);
        EXPECT_EQ(std::filesystem::exists(File("data/vgn.dat")), G().TrainLevel == 1);
    }

    // Walks right until the level ends; the frames it took.
    int WalkToTheEnd(int limit) {
        E().keyDown(205);
        int frames = 0;
        while (P->GameState() == gsPlaying && frames < limit) {
            Frame();
            ++frames;
        }
        E().keyUp(205);
        return frames;
    }

    // Something in use that the level start would not give: another weapon, charge, armor.
    void UseWhatIsNotKept() {
        // These three must differ from the values ExpectRestored asks for, weapon 1, charge 0 and
        // armor 0, or the check would prove nothing.
        G().SetWeapon(4);
        H().Charge = 6;
        G().SetArmor(3);
        // The score is kept, unlike the three above. Take has to run after this call so that 4321
        // is the score expected back.
        G().SetScore(4321);
    }
};

TEST_F(Restore, CityLevelPlaysOnWithTheSameWalkWeaponAndBonuses) {
    Start();
    StartPlaying();
    E().keyDown(205);
    Frame(15);
    E().keyUp(205);
    Frame();
    ASSERT_EQ(P->GameState(), gsPlaying);
    ASSERT_GT(H().ScrollDistance, 0);
    H().FacingRight = 1;
    ASSERT_FALSE(BlockedAhead(*P)) << "the way on must be free for the walk below";
    UseWhatIsNotKept();
    ASSERT_EQ(G().TrainLevel, 0);
    ASSERT_FALSE(G().Buildings.empty());
    // Two tenths short of the end of the level.
    H().ScrollDistance = 4958;
    const Snapshot saved = Take();

    SaveAndRestart();
    EXPECT_TRUE(std::filesystem::exists(File("data/game.dat")));
    ExpectRestored(saved);
    EXPECT_FALSE(G().Bonuses.empty());
    EXPECT_FALSE(E().sprite(P->Assets.CursorSprite).visible);

    // The walk goes on from where it was: the next steps end the level.
    const int frames = WalkToTheEnd(40);
    EXPECT_EQ(P->GameState(), gsLevelIntro) << "after " << frames << " frames";
    EXPECT_GE(H().ScrollDistance, 0);
}

TEST_F(Restore, TrainLevelKeepsItsBonusesAndStandingTerroristsFaceLeft) {
    Start();
    StartPlaying();
    PlayLevelAfter(2);
    Frame(5);
    ASSERT_EQ(G().TrainLevel, 1);
    ASSERT_FALSE(G().Wagons.empty());
    // Turn the standing terrorists about, so the restore has something to undo.
    int standing = 0;
    for (auto& e : G().Enemies)
        if (e->Walking == 0) {
            static_cast<TTerrorist&>(*e).ShowFrame(1, 1);
            ++standing;
        }
    ASSERT_GT(standing, 0);
    UseWhatIsNotKept();
    const Snapshot saved = Take();

    SaveAndRestart();
    ExpectRestored(saved);
    EXPECT_FALSE(G().Bonuses.empty());
    EXPECT_EQ(H().GroundY, GroundYOf(true));
    Frame(30);
    EXPECT_EQ(P->GameState(), gsPlaying);
}

// A game kept paused comes back with its charge, on the HUD too, and its armor worn.
TEST_F(Restore, APausedGameKeepsItsChargeAndArmor) {
    Start();
    StartPlaying();
    UseWhatIsNotKept();
    SaveAndRestart(gsPaused);
    ASSERT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(H().Charge, 6);
    EXPECT_EQ(E().sprite(HUD().ChargeSprite).texture, HUD().ChargeTexture(6));
    EXPECT_EQ(G().GetArmor(), 3);
    EXPECT_TRUE(E().sprite(HL().ArmorSprite).visible);
    EXPECT_EQ(E().sprite(HUD().WeaponSignSprite).texture, HUD().WeaponSignTexture(4));
}

TEST_F(Restore, CitySaveThenTrainSaveRestoresNoBuildings) {
    Start();
    StartPlaying();
    ASSERT_TRUE(SaveGameInProgress(*P));
    ASSERT_TRUE(std::filesystem::exists(File("data/bld.dat")));
    EXPECT_FALSE(std::filesystem::exists(File("data/vgn.dat")));
    PlayLevelAfter(2);
    SaveAndRestart();
    EXPECT_TRUE(G().Buildings.empty());
    EXPECT_FALSE(G().Wagons.empty());
}

TEST_F(Restore, HeroComesBackBitForBit) {
    Start();
    StartPlaying();
    THero& h = H();
    h.X = -3.0L / 7.0L;
    h.Y = -8.0L + 1.0L / 3.0L;
    h.HalfHeight = 1.9L;
    h.HalfWidth = 1.5L;
    h.DieFrame = 2;
    h.CrawlFrames = 5;
    h.JumpStep = 7;
    h.StandCooldown = 1;
    h.PoseTick = 111;
    h.DieTick = 222;
    h.FireTick = 333;
    h.JumpHoldTick = 444;
    h.ScrollDistance = 1234;
    h.LineOffset = 30;
    h.Falling = 1;
    h.CrawlReady = 1;
    h.SupportLift = 0.1L;
    long double v = 0.3L;
    int age = 0;
    h.ForEachMissile([&](TMissile& m) {
        m.MissileX = v += 1.0L / 9.0L;
        m.MissileY = -v;
        m.MissileAngle = v / 7.0L;
        m.MissileAge = ++age;
        m.MissileFree = age % 3 == 0 ? 0 : 1;
    });
    RecordWriter before;
    std::vector<std::array<uint8_t, 10>> missiles;
    h.ForEachMissile([&](TMissile& m) {
        for (long double x : {m.MissileX, m.MissileY, m.MissileAngle})
            missiles.push_back(EncodeExtended(x));
    });
    auto reals = [](THero& x) {
        std::vector<std::array<uint8_t, 10>> out;
        for (long double r : {x.X, x.Y, x.HalfHeight, x.HalfWidth, x.GroundY, x.SupportLift})
            out.push_back(EncodeExtended(r));
        return out;
    };
    const auto heroReals = reals(h);

    SaveAndRestart(gsPaused);
    EXPECT_EQ(P->GameState(), gsPaused);
    THero& r = H();
    EXPECT_EQ(reals(r), heroReals);
    std::vector<std::array<uint8_t, 10>> after;
    std::vector<int32_t> ages;
    std::vector<uint8_t> frees;
    r.ForEachMissile([&](TMissile& m) {
        for (long double x : {m.MissileX, m.MissileY, m.MissileAngle})
            after.push_back(EncodeExtended(x));
        ages.push_back(m.MissileAge);
        frees.push_back(m.MissileFree);
    });
    EXPECT_EQ(after, missiles);
    ASSERT_EQ(ages.size(), 95u);
    EXPECT_EQ(ages.back(), 95);
    EXPECT_EQ(frees[2], 0);
    EXPECT_EQ(r.DieFrame, 2);
    EXPECT_EQ(r.CrawlFrames, 5);
    EXPECT_EQ(r.JumpStep, 7);
    EXPECT_EQ(r.StandCooldown, 1);
    EXPECT_EQ(r.PoseTick, 111u);
    EXPECT_EQ(r.DieTick, 222u);
    EXPECT_EQ(r.FireTick, 333u);
    EXPECT_EQ(r.JumpHoldTick, 444u);
    EXPECT_EQ(r.ScrollDistance, 1234);
    EXPECT_EQ(r.LineOffset, 30);
    EXPECT_EQ(r.Falling, 1);
    EXPECT_EQ(r.CrawlReady, 1);
    // The death picture follows the restored frame.
    EXPECT_EQ(E().sprite(HL().DieSprite).texture, ShownTexture(HL(), r, HeroLayer::Die));
}

// The states a restart resumes.
TEST_F(Restore, RestartedStatesComeBackAsThePlayerLeftThem) {
    struct Case {
        uint8_t saved, expected;
        int levelStep; // the level number the restored game shows, relative to the saved one
    };
    const Case cases[] = {
        {gsPaused, gsPaused, 0},
        {gsConfirmExitToMenu, gsConfirmExitToMenu, 0},
        {gsLevelIntro, gsPlaying, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.saved));
        Start();
        StartPlaying();
        G().SetScore(900);
        const int32_t level = G().GetLevel();
        SaveAndRestart(c.saved);
        EXPECT_EQ(P->GameState(), c.expected);
        EXPECT_EQ(G().GetLevel(), level + c.levelStep);
        EXPECT_EQ(G().GetScore(), 900);
        EXPECT_EQ(G().WorldReady, 1);
    }
}

// A restart during the caption that follows a train level (its end, or a life lost on it)
// brings the coming level with one set of bonuses.
TEST_F(Restore, ACaptionAfterATrainLevelRestoresWithOneSetOfBonuses) {
    for (bool lifeLost : {false, true}) {
        SCOPED_TRACE(lifeLost ? "life lost" : "level end");
        Start();
        StartPlaying();
        PlayLevelAfter(2);
        Frame();
        if (lifeLost) {
            ChangeEnergy(*P, 1);
            DamageHero(*P, 1);
        } else {
            H().ScrollDistance = 4960;
        }
        for (int i = 0; i < 100 && P->GameState() == gsPlaying; ++i) Frame();
        ASSERT_EQ(P->GameState(), gsLevelIntro);
        SaveAndRestart(gsLevelIntro);
        ASSERT_EQ(P->GameState(), gsPlaying);
        // Every set of bonuses starts at x 20, before anything moved it.
        int firsts = 0;
        for (auto& b : G().Bonuses) firsts += b->X == 20;
        EXPECT_EQ(firsts, 1);
    }
}

// Dead terrorists stay as they lay (or gone, for a kind that vanishes), and the hero comes
// back in his pose alone.
TEST_F(Restore, ARestoredSceneShowsWhatWasOnScreen) {
    Start();
    StartPlaying();
    for (auto& e : G().Enemies) e->Hit(100);
    Frame(150);
    struct Seen {
        bool visible;
        std::string picture;
    };
    std::vector<Seen> before;
    for (auto& e : G().Enemies)
        before.push_back({Visible(Look(*e).Sprite), E().sprite(Look(*e).Sprite).texturePath});
    ASSERT_FALSE(before.empty());
    SaveAndRestart();
    ASSERT_EQ(G().Enemies.size(), before.size());
    for (int frames : {0, 1, 30}) {
        Frame(frames);
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            const Handle s = Look(*G().Enemies[i]).Sprite;
            EXPECT_EQ(Visible(s), before[i].visible);
            if (before[i].visible) {
                EXPECT_EQ(P->engine.sprite(s).texturePath, before[i].picture);
            }
        }
    }

    struct Pose {
        const char* name;
        uint8_t state;
        std::function<void()> take;
        Handle HeroLook::*shown;
    };
    const Pose poses[] = {
        {"dying", gsPlaying,
         [&] {
             ChangeEnergy(*P, 1);
             DamageHero(*P, 1);
             Frame(5);
         },
         &HeroLook::DieSprite},
        {"crouching", gsPlaying,
         [&] {
             P->engine.keyDown(scan::Up);
             Frame(5);
         },
         &HeroLook::SitSprite},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        // A new game, not the one before, which its record would bring back.
        std::filesystem::remove(File("data/boss.dat"));
        Start();
        StartPlaying();
        pose.take();
        ASSERT_TRUE(Visible(HL().*pose.shown));
        SaveAndRestart(pose.state);
        EXPECT_TRUE(Visible(HL().*pose.shown));
        for (Handle s : {HL().BSprite, HL().WSprite, HL().SSprite, HL().BShSprite, HL().ShSprite,
                         HL().LieSprite})
            EXPECT_FALSE(Visible(s));
    }
}

} // namespace
