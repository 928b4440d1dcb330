/*
 * Checks that the HUD shows what the rules hold: each Change function must alter both its counter
 * and the picture, and RecreateHud must draw the present values again. Every HudTest starts in a
 * city level, whose building makes the HUD. Pictures are compared by the texture path the engine
 * reports for a sprite, and text by the lines it was asked to print. A last test, which needs no
 * world, covers loading a file into memory.
 */
#include "world/world_fixture.h"

namespace {

class HudTest : public WorldFixture {
  protected:
    // The fixture's own SetUp has to run first, as SetUpWorld needs its program.
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
        BuildLevel(false);
    }
    std::string Shows(Handle sprite) { return E().sprite(sprite).texturePath; }
};

TEST_F(HudTest, TheHudIsMadeWithWeaponAAndNoCharge) {
    EXPECT_EQ(Shows(HUD().PanelSprite), "data/Panel.png");
    EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy5.png");
    EXPECT_EQ(Shows(HUD().WeaponSignSprite), "data/Awep_sign.png");
    EXPECT_EQ(Shows(HUD().LivesSprite), "data/LF3.png");
    EXPECT_EQ(Shows(HUD().ChargeSprite), "data/sw0.png");
    EXPECT_EQ(G().Weapon(), 1);
    const auto panel = E().sprite(HUD().PanelSprite);
    EXPECT_FLOAT_EQ(panel.location.y, 9.34f);
    EXPECT_FLOAT_EQ(panel.scale.x, 20.05f);
    EXPECT_FLOAT_EQ(E().sprite(HUD().ChargeSprite).location.x, 6.55f);
}

TEST_F(HudTest, PicturesFollowTheirCounters) {
    // Leaves the starting value 5, goes to the empty picture and comes back, so each step is a
    // real change.
    for (int e : {4, 0, 5}) {
        ChangeEnergy(*P, e);
        EXPECT_EQ(G().GetEnergy(), e);
        EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy" + std::to_string(e) + ".png");
    }
    // Weapons count from 1, so the empty entry 0 keeps the letters in step: weapon 3 gives "C" and
    // data/Cwep_sign.png.
    const char* signs[] = {"", "A", "B", "C", "D", "E"};
    for (int w : {3, 5, 1, 2}) {
        ChangeWeapon(*P, w);
        EXPECT_EQ(Shows(HUD().WeaponSignSprite), std::string("data/") + signs[w] + "wep_sign.png");
    }
    for (int l : {9, 1, 2}) {
        ChangeLives(*P, l);
        EXPECT_EQ(Shows(HUD().LivesSprite), "data/LF" + std::to_string(l) + ".png");
    }
    // Charges one step at a time, as far as the last picture; the check is on where the ten steps
    // end.
    for (int c = 1; c <= 10; ++c) ChangeCharge(*P, c);
    EXPECT_EQ(Shows(HUD().ChargeSprite), "data/sw10.png");
    EXPECT_EQ(H().Charge, 10);
}

TEST_F(HudTest, RemakingTheHudShowsTheCountersAsTheyAre) {
    // None of these is a starting value, so a HUD remade from defaults would show the wrong
    // pictures.
    ChangeWeapon(*P, 4);
    ChangeCharge(*P, 7);
    ChangeEnergy(*P, 2);
    ChangeLives(*P, 2);
    const int sprites = E().spriteCount();
    RecreateHud(*P);
    // The old sprites have to go when the new ones are made, or each remake would add another set.
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_EQ(Shows(HUD().WeaponSignSprite), "data/Dwep_sign.png");
    EXPECT_EQ(Shows(HUD().ChargeSprite), "data/sw7.png");
    EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy2.png");
    EXPECT_EQ(Shows(HUD().LivesSprite), "data/LF2.png");
    EXPECT_EQ(H().Charge, 7);
}

TEST_F(HudTest, HudLines) {
    G().SetScore(4250);
    PrintHudLines(*P);
    const auto prints = E().prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "LEVEL1");
    EXPECT_FLOAT_EQ(prints[0].position.x, 9);
    EXPECT_FLOAT_EQ(prints[0].position.y, 8.9f);
    EXPECT_FLOAT_EQ(prints[0].g, 1);
    EXPECT_FLOAT_EQ(prints[0].r, 0);
    EXPECT_EQ(prints[1].text, "4250");
    EXPECT_FLOAT_EQ(prints[1].position.x, 9.5f);
    EXPECT_FLOAT_EQ(prints[1].scale.x, 0.35f);
    EXPECT_FLOAT_EQ(prints[1].spacing, 0.1f);
}

TEST(ImageCache, AMissingFileLeavesTheTargetAsItWas) {
    TMemFile f;
    // Three known bytes, so that the size tells a target left alone by a failed load from one
    // replaced by a good load.
    f.Data = {1, 2, 3};
    EXPECT_FALSE(LoadFileToMemory(f, "/nonexistent/korvanta/none.png"));
    EXPECT_EQ(f.Size(), 3);
    EXPECT_TRUE(LoadFileToMemory(f, std::string(KORVANTA_BUILD_DIR) + "/data/sprite.x"));
    EXPECT_GT(f.Size(), 3);
    EXPECT_NE(f.data(), nullptr);
}

} // namespace
