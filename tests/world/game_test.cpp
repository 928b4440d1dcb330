/*
 * Checks the life of a game's world: setting it up once, building and clearing levels, starting a
 * new game, and hiding or re-ordering its sprites. The tests drive the rules' record and the hero,
 * then ask the engine what exists, what is visible and which picture is shown. SetUpWorld comes
 * first wherever a level is built or cleared, since it makes the hero and tiles that outlive a
 * level. Leaks are found by comparing the engine's sprite and texture counts with a baseline taken
 * earlier in the same test.
 */
#include "world/actors/bonus.h"
#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/actors/terrorists.h"
#include "world/world_fixture.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

class GameTest : public WorldFixture {
  protected:
    // Adds a terrorist and a bonus of each of the kinds 1 to 3, so entry i of either list has kind
    // i + 1. Each is built as soon as it is in its list, which gives ClearLevel real sprites to
    // release.
    void AddActors() {
        for (int i = 0; i < 3; ++i) {
            G().Enemies.push_back(MakeTerrorist(*P, 1 + i));
            G().Enemies.back()->Build();
            G().Bonuses.push_back(MakeBonus(*P, 1 + i));
            G().Bonuses.back()->Build();
        }
    }
};

// The counters read back whatever they hold, and none is stored in the clear: a memory
// scanner looking for the score finds nothing in the game record.
TEST_F(GameTest, CountersReadBackButAreNeverStoredInTheClear) {
    TGame& g = G();
    // A fresh record holds zeros: every counter reads as the one mask itself.
    const int32_t mask = g.GetScore();
    // A mask of zero would leave a counter's stored form equal to its plain value.
    EXPECT_NE(mask, 0);
    for (int32_t fresh : {g.GetLevel(), g.GetEnergy(), g.GetLives(), g.GetArmor()})
        EXPECT_EQ(fresh, mask) << "one mask for all five counters";
    // Compares the value's bytes at every offset of the record, aligned or not. Memory that the
    // record merely points to is outside the search.
    auto storedInTheClear = [&g](int32_t v) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&g);
        unsigned char plain[sizeof v];
        std::memcpy(plain, &v, sizeof v);
        return std::search(bytes, bytes + sizeof g, plain, plain + sizeof v) != bytes + sizeof g;
    };
    // Both signs, both ends of the range and a pair of bitwise complements, so that a getter or
    // setter which loses the sign or overflows is caught.
    for (int32_t v : {1, -1, 5, 100, 0x6B3A9D25, static_cast<int32_t>(0x94C562DA), INT_MAX, INT_MIN,
                      INT_MIN + 1, 123456789, -987654321}) {
        g.SetScore(v);
        // Gives each counter a different value, so a setter that writes into another's place is
        // noticed: for v = 5 the five hold 5, 4, 7, 1 and 13. XOR also stays in range at INT_MAX,
        // where adding would overflow.
        g.SetLevel(v ^ 1);
        g.SetEnergy(v ^ 2);
        g.SetLives(v ^ 4);
        g.SetArmor(v ^ 8);
        EXPECT_EQ(g.GetScore(), v);
        EXPECT_EQ(g.GetLevel(), v ^ 1);
        EXPECT_EQ(g.GetEnergy(), v ^ 2);
        EXPECT_EQ(g.GetLives(), v ^ 4);
        EXPECT_EQ(g.GetArmor(), v ^ 8);
    }
    // Values no other field of the record would hold by chance.
    for (int32_t v : {123456789, -987654321, INT_MIN + 7}) {
        g.SetScore(v);
        EXPECT_FALSE(storedInTheClear(v)) << v;
    }
    g.SetWeapon(3);
    EXPECT_EQ(g.Weapon(), 3);
}

TEST_F(GameTest, SetUpWorldStartsTheCountersAndBuildsOnce) {
    SetUpWorld(*P);
    EXPECT_EQ(G().WorldReady, 1);
    EXPECT_EQ(G().GetScore(), 0);
    EXPECT_EQ(G().GetLevel(), 0);
    EXPECT_EQ(G().GetEnergy(), 5);
    EXPECT_EQ(G().GetLives(), 3);
    EXPECT_EQ(G().GetArmor(), 0);
    // The picture tables are counted from 1, as the kinds are; the files must already be in memory
    // before any level is built.
    for (int k = 1; k <= 8; ++k) EXPECT_GT(V().Scenery.BuildingImages[k].Size(), 0) << k;
    for (int k = 1; k <= 4; ++k) EXPECT_GT(V().Scenery.WagonImages[k].Size(), 0) << k;
    EXPECT_EQ(E().texturePath(HUD().EnergyTexture(0)), "data/energy0.png");
    EXPECT_EQ(E().texturePath(HUD().LivesTexture(9)), "data/LF9.png");
    EXPECT_EQ(E().texturePath(HUD().ChargeTexture(10)), "data/sw10.png");
    EXPECT_EQ(E().texturePath(HUD().WeaponSignTexture(5)), "data/Ewep_sign.png");
    EXPECT_EQ(E().texturePath(HUD().TerrMissileTexture(7)), "data/terr7m.png");
    EXPECT_EQ(E().texturePath(HUD().PopupTexture(15)), "data/wEdown.png");
    const HudView& hud = HUD();
    // Energy can be 0 and has a picture for it, so its table is checked from entry 0. Weapons are
    // numbered from 1, so the check of their signs starts there.
    for (const auto* table : {&hud.EnergyTextures, &hud.WeaponSignTextures})
        for (size_t i = table == &hud.EnergyTextures ? 0 : 1; i < table->size(); ++i)
            EXPECT_TRUE(E().texture((*table)[i]).loaded) << i;
    for (size_t i = 1; i < hud.LivesTextures.size(); ++i)
        EXPECT_TRUE(E().texture(hud.LivesTextures[i]).loaded) << "lives " << i;
    for (Handle t : hud.ChargeTextures) EXPECT_TRUE(E().texture(t).loaded);
    for (size_t i = 1; i < hud.TerrMissileTextures.size(); ++i)
        EXPECT_TRUE(E().texture(hud.TerrMissileTextures[i]).loaded) << "missile " << i;
    for (Handle t : hud.PopupTextures) EXPECT_TRUE(E().texture(t).loaded);

    // A second call must find the world ready and create nothing, which the unchanged counts show.
    const int sprites = E().spriteCount(), textures = E().textureCount();
    SetUpWorld(*P);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_EQ(E().textureCount(), textures);
}

TEST_F(GameTest, NewGameBeforeAnyLevelOnlyResetsTheCounters) {
    SetUpWorld(*P);
    // All four values differ from those of a new game (0, 0, 5 and 3), so a counter that was not
    // reset cannot pass by chance.
    G().SetScore(700);
    G().SetLevel(4);
    G().SetEnergy(1);
    G().SetLives(1);
    const int sprites = E().spriteCount();
    NewGame(*P);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_EQ(G().GetScore(), 0);
    EXPECT_EQ(G().GetLevel(), 0);
    EXPECT_EQ(G().GetEnergy(), 5);
    EXPECT_EQ(G().GetLives(), 3);
}

// The way back to the menu hides the game and starts a new one; it can be taken before any
// world exists.
TEST_F(GameTest, HidingTheGameBeforeAnyWorldLeavesEverythingAsItWas) {
    ASSERT_EQ(G().Hero, nullptr);
    const int sprites = E().spriteCount();
    // Runs with a null Hero and no world built, so both calls have to cope with that; the counters
    // still get their starting values.
    HideGameSprites(*P);
    NewGame(*P);
    EXPECT_EQ(G().Hero, nullptr);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_EQ(G().GetLives(), 3);
    EXPECT_EQ(G().GetEnergy(), 5);
}

TEST_F(GameTest, TwoNewGamesInARowReuseTheWorld) {
    SetUpWorld(*P);
    // Taken before the first level, to show at the end that two games later the same sprites are
    // in use and were not made again.
    const Handle hero = HL().BSprite, tile = V().Scenery.Back[0].Sprite;
    BuildLevel(false);
    G().SetScore(1234);
    NewGame(*P);
    // NewGame drops the HUD's sprites and zeroes their handles, while the hero and the tiles stay.
    // The next BuildLevel therefore has to work from a HUD that is not there.
    EXPECT_EQ(HUD().EnergySprite, 0);
    EXPECT_EQ(HUD().LivesSprite, 0);
    BuildLevel(false);
    NewGame(*P);
    EXPECT_EQ(HL().BSprite, hero);
    EXPECT_EQ(V().Scenery.Back[0].Sprite, tile);
    EXPECT_TRUE(E().sprite(hero).exists);
    EXPECT_EQ(G().GetScore(), 0);
    EXPECT_EQ(G().GetLevel(), 0);
    EXPECT_EQ(G().GetEnergy(), 5);
    EXPECT_EQ(G().GetLives(), 3);
}

TEST_F(GameTest, ClearLevelReleasesTheLevelAndResetsHeroAndCamera) {
    SetUpWorld(*P);
    // A level starts with gun A and no charge; the HUD shows what the rules hold.
    G().SetWeapon(1);
    H().Charge = 0;
    // Makes the HUD before the counts are taken, so that it belongs to the baseline and what is
    // left over after a clear can be compared exactly.
    RecreateHud(*P);
    const int sprites = E().spriteCount(), textures = E().textureCount();

    // City, train, city: each kind of level is cleared and followed by the other, so leftovers of
    // one kind would show up in the next round's counts.
    for (bool train : {false, true, false}) {
        BuildLevel(train);
        AddActors();
        for (int i = 0; i < 30; ++i) ScrollWorld(*P);
        // From here to Dying the hero is put out of his starting state in aim, walk, position and
        // death animation, so that each reset checked below has something to undo.
        H().SetAim(3);
        H().StartWalk(0);
        H().X = 7;
        H().DieFrame = 4;
        H().Dying = 1;
        ClearLevel(*P);

        EXPECT_TRUE(G().Buildings.empty());
        EXPECT_TRUE(G().Wagons.empty());
        EXPECT_TRUE(G().Props.empty());
        EXPECT_TRUE(G().Enemies.empty());
        EXPECT_TRUE(G().Bonuses.empty());
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(V().Scenery.BuildingTextures[k], 0);
        // What stays: the HUD and the hero, and the tiles' pictures of the last level;
        // the wagon and prop textures are made once and kept for the run.
        EXPECT_EQ(E().spriteCount(), sprites);
        // Starts from the 8 tile pictures and adds one for each handle that is set. The number is
        // not fixed, because wagon and prop textures made in an earlier round are still there in a
        // later one.
        int kept = 8;
        for (Handle t : V().Scenery.WagonTextures) kept += t != 0;
        for (Handle t : V().Props.KindTextures) kept += t != 0;
        EXPECT_EQ(E().textureCount(), textures + kept) << "train " << train;

        EXPECT_EQ(H().X, 0);
        // The height of a city street, even after the train round, where the ground is at -6.
        EXPECT_EQ(H().Y, -8);
        EXPECT_EQ(H().ScrollDistance, 0);
        EXPECT_EQ(H().Aim, 1);
        EXPECT_EQ(H().FacingRight, 1);
        EXPECT_EQ(H().DieFrame, 1);
        // The frame number and the picture have to go back together; with DieFrame at 1 and an old
        // texture, the next death would begin with the wrong picture.
        EXPECT_EQ(E().sprite(HL().DieSprite).texturePath, "data/hdr1.png");
        EXPECT_EQ(E().sprite(HL().BSprite).texturePath, "data/hbr1.png");
        EXPECT_FALSE(H().Walking || H().Dying || H().Lying || H().Falling || H().Rising);
        EXPECT_EQ(E().cameraLocation().x, 0);
        EXPECT_EQ(E().cameraLocation().z, -10);
        // The hero and the HUD still exist after a clear, as the sprite count shows, but are
        // hidden until a level shows them.
        EXPECT_FALSE(E().sprite(HL().BSprite).visible);
        EXPECT_FALSE(E().sprite(HUD().PanelSprite).visible);
    }
}

TEST_F(GameTest, ClearLevelWithEmptyListsStillResetsHeroAndCamera) {
    SetUpWorld(*P);
    H().X = 3;
    H().ScrollDistance = 40;
    P->Assets.CameraPos.x = 5;
    // CameraPos is the program's own copy, and this call hands it to the engine. Without it the
    // engine's camera would not have left 0, and the last check would prove nothing.
    iCameraLocationSet(P->Assets.MainCamera, P->Assets.CameraPos);
    ClearLevel(*P);
    EXPECT_EQ(H().X, 0);
    EXPECT_EQ(H().ScrollDistance, 0);
    EXPECT_EQ(E().cameraLocation().x, 0);
}

TEST_F(GameTest, ClearLevelStandsALyingHeroUp) {
    SetUpWorld(*P);
    BuildLevel(false);
    // Sets up a lying hero by hand: the standing layers are hidden, the lying sprite is shown, and
    // the flags and a frame other than 1 are set to match.
    H().Pose(kOnFootHidden);
    iSpriteShow(HL().LieSprite);
    H().Lying = 1;
    H().Crawling = 1;
    H().LieFrame = 2;
    ClearLevel(*P);
    EXPECT_EQ(H().Lying, 0);
    EXPECT_EQ(H().Crawling, 0);
    EXPECT_EQ(H().LieFrame, 1);
    EXPECT_EQ(E().sprite(HL().LieSprite).texturePath, "data/hlr1.png");
    // An exact comparison, so the L matters: where long double is wider than double, 1.9 and 1.9L
    // are different numbers.
    EXPECT_EQ(H().HalfHeight, 1.9L);
    EXPECT_EQ(H().HalfWidth, 1.5L);
}

TEST_F(GameTest, ShowAndHideTheGame) {
    SetUpWorld(*P);
    BuildLevel(false);
    G().Hero->Lying = 0;
    for (Handle s :
         {V().Scenery.Back[2].Sprite, V().Scenery.Front[3].Sprite, V().Scenery.Buildings[0].Sprite,
          V().Props.Props[0].Sprite, HL().BSprite, HL().ShSprite, HUD().PanelSprite,
          HUD().EnergySprite, HUD().WeaponSignSprite, HUD().ChargeSprite, HUD().LivesSprite})
        EXPECT_TRUE(E().sprite(s).visible) << s;
    // Sprites of other poses and missiles not yet fired exist from the start but stay hidden while
    // the level is shown.
    EXPECT_FALSE(E().sprite(HL().LieSprite).visible);
    EXPECT_FALSE(E().sprite(HL().MissilesA[0]).visible);

    HideGameSprites(*P);
    // Goes through every sprite the engine holds, so a sprite that HideGameSprites forgets fails
    // here without being listed.
    for (Handle h : E().spriteHandles()) EXPECT_FALSE(E().sprite(h).visible) << h;
}

TEST_F(GameTest, RaiseAndLowerMoveOnlyTheMovingSprites) {
    SetUpWorld(*P);
    BuildLevel(false);
    AddActors();
    // Raising gives the hero, actors and their missiles priority 2 and lowering gives them 0. The
    // panel keeps 1, so the moving sprites pass from one side of it to the other, and the
    // background tile stays at 2.
    RaiseMovingSprites(*P);
    EXPECT_EQ(E().sprite(HL().BSprite).priority, 2);
    EXPECT_EQ(E().sprite(HL().MissilesS[4]).priority, 2);
    EXPECT_EQ(E().sprite(Look(*G().Enemies[0]).Missiles[9]).priority, 2);
    EXPECT_EQ(E().sprite(Look(*G().Bonuses[2]).FlashSprite).priority, 2);
    EXPECT_EQ(E().sprite(HUD().PanelSprite).priority, 1);
    LowerMovingSprites(*P);
    EXPECT_EQ(E().sprite(HL().ArmorSprite).priority, 0);
    EXPECT_EQ(E().sprite(Look(*G().Enemies[1]->Popup).Sprite).priority, 0);
    EXPECT_EQ(E().sprite(V().Scenery.Back[0].Sprite).priority, 2);
    EXPECT_EQ(E().sprite(HUD().PanelSprite).priority, 1);
}

// Run under AddressSanitizer, this shows that no object of a level outlives it.
TEST_F(GameTest, RepeatedCyclesLeakNothing) {
    for (int round = 0; round < 2; ++round) {
        SetUpWorld(*P);
        int sprites = -1;
        for (int level = 0; level < 4; ++level) {
            // Of the levels 0 to 3, number 2 is a train, so the round changes from city to train
            // and back.
            BuildLevel(level % 3 == 2);
            AddActors();
            EndFrame();
            ClearLevel(*P);
            // The baseline is taken after the first clear of each round, with -1 meaning not yet
            // taken; later levels must come back to the same count.
            if (sprites < 0) sprites = E().spriteCount();
            EXPECT_EQ(E().spriteCount(), sprites);
        }
        NewGame(*P);
        MakeProgram();
    }
}

} // namespace
