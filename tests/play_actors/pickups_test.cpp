/*
 * Drives released score pop-ups and weapon, energy and armor bonuses through their life and checks
 * flags, positions, pictures and sounds. A pop-up belongs to a terrorist: killing him activates
 * it, and it then moves when its owner is updated, while a bonus stands alone in the level. For
 * both, Spawn turns the drifting item into a falling one that can be collected, and the collect
 * call pays it out and switches it off. So a test has to hit or activate first, then Spawn, then
 * collect.
 */
#include "play_actors/actors_fixture.h"
#include "view/hud.h"

#include <cmath>

namespace {

class PickupsTest : public ActorsFixture {
  protected:
    // A dead terrorist at x whose pop-up has just been let go.
    TScore& ReleasedPopup(long double x) {
        H().X = x + 100; // out of sight: no shots
        TTerrorist& t = AddTerrorist(1, x, true, false);
        // A terrorist starts with 20 energy, so this one hit kills him and the death activates the
        // pop-up.
        t.Hit(20);
        return *t.Popup;
    }

    // The pop-up is advanced through its owner's frame, so the dead terrorist has to stay in the
    // enemy list meanwhile.
    void Fall(TEnemy& owner, int frames) {
        for (int i = 0; i < frames; ++i) Frame(owner);
    }
};

TEST_F(PickupsTest, AShotTokenRests005AboveABoxAndIsWorthExactly100) {
    TBox& box = AddProp<TBox>(4, H().GroundY);
    TScore& popup = ReleasedPopup(4);
    TEnemy& owner = *G().Enemies.back();
    Fall(owner, 30); // rising and fading
    EXPECT_LT(popup.Alpha, 1);
    EXPECT_LT(E().sprite(Look(popup).Sprite).a, 1);

    // Spawn has to undo the fade as well as change the picture, or the token would fall half
    // transparent.
    popup.Spawn();
    EXPECT_EQ(Starts(Look(popup).BonusHitSound), 1);
    EXPECT_EQ(Shown(Look(popup).Sprite), HUD().PopupTexture(1));
    EXPECT_EQ(E().texturePath(Shown(Look(popup).Sprite)), "data/100down.png");
    EXPECT_EQ(E().sprite(Look(popup).Sprite).a, 1);
    EXPECT_EQ(popup.Collectable, 1);

    Fall(owner, 200);
    const long double rest = box.Y + box.HalfHeight + popup.HalfHeight + 0.05L;
    EXPECT_NEAR(static_cast<double>(popup.Y), static_cast<double>(rest), 1e-9);
    EXPECT_EQ(popup.Active, 1);

    // A score that is not zero shows that the 100 is added, not assigned: 1234 + 100 = 1334.
    G().SetScore(1234);
    CollectPopup(*P, popup);
    EXPECT_EQ(G().GetScore(), 1334);
    EXPECT_EQ(Starts(Look(popup).TakeSound), 1);
    EXPECT_EQ(E().sound(Look(popup).TakeSound).path, "sound/Score_take.wav");
    EXPECT_FALSE(Visible(Look(popup).Sprite));
    EXPECT_EQ(popup.Active, 0);
    EXPECT_EQ(popup.Collectable, 0);
}

TEST_F(PickupsTest, AShotTokenOverOpenGroundStopsAtGroundMinus15) {
    TScore& popup = ReleasedPopup(-6);
    popup.Spawn();
    Fall(*G().Enemies.back(), 200);
    EXPECT_EQ(popup.Y, H().GroundY - 1.5L);
    EXPECT_EQ(popup.Collectable, 1);
}

TEST_F(PickupsTest, APopupThatRisesAbove15IsGoneForGood) {
    TScore& popup = ReleasedPopup(0);
    const long double start = popup.Y; // ground -8.2 + 3
    int frames = 0;
    // The cap of 1000 frames makes a pop-up that stays active fail the test instead of hanging it.
    while (popup.Active && frames < 1000) {
        Frame(*G().Enemies.back());
        ++frames;
    }
    // (15 - start) / 0.1 frames, just over 202 from the city ground.
    EXPECT_NEAR(frames, static_cast<double>((15 - start) / 0.1L), 1.0);
    EXPECT_FALSE(Visible(Look(popup).Sprite));
    EXPECT_EQ(popup.Alpha, 0);
}

TEST_F(PickupsTest, BonusDriftsThenBurstsFallsAndRestsOnABox) {
    TBox& box = AddProp<TBox>(-3, H().GroundY);
    TBonus& b = AddBonus(2, 10, 5);
    b.Active = b.Flying = 1;
    for (int i = 0; i < 20; ++i) UpdateBonus(*P, b);
    // Each update moves the bonus 0.4 to the left, so 20 of them take it from 10 to 2, while the
    // height follows a sine whose phase grows by 0.1 an update.
    EXPECT_NEAR(static_cast<double>(b.X), 10 - 20 * 0.4, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.Y), 5 + std::sin(2.0), 1e-9);

    // Moved over the box by hand, so that the fall after the burst ends on its top.
    b.X = -3;
    b.Spawn();
    EXPECT_EQ(b.Flying, 0);
    EXPECT_EQ(b.Collectable, 1);
    EXPECT_EQ(E().texturePath(Shown(Look(b).Sprite)), "data/wAdown.png");
    EXPECT_TRUE(Visible(Look(b).FlashSprite));
    EXPECT_EQ(Starts(Look(b).BonusHitSound), 1);

    // The burst shows frames 2..15, the first at once, then a step each more than 20 ms
    // apart, then goes.
    UpdateBonus(*P, b);
    EXPECT_EQ(b.FlashFrame, 2);
    for (int step = 3; step <= 15; ++step) {
        // At 20 ms the old frame still shows; the one extra millisecond below makes it 21 and
        // brings the next frame.
        clock.advance(20);
        UpdateBonus(*P, b);
        EXPECT_EQ(b.FlashFrame, step - 1);
        clock.advance(1);
        UpdateBonus(*P, b);
        EXPECT_EQ(b.FlashFrame, step);
        EXPECT_EQ(Shown(Look(b).FlashSprite), Look(b).FlashTextures[step]);
        EXPECT_TRUE(Visible(Look(b).FlashSprite));
    }
    clock.advance(100);
    UpdateBonus(*P, b);
    EXPECT_FALSE(Visible(Look(b).FlashSprite));

    for (int i = 0; i < 100; ++i) UpdateBonus(*P, b);
    const long double rest = box.Y + box.HalfHeight + b.HalfHeight + 0.05L;
    EXPECT_NEAR(static_cast<double>(b.Y), static_cast<double>(rest), 1e-9);
    EXPECT_EQ(b.Collectable, 1);
}

TEST_F(PickupsTest, CollectingABonusGivesItsEffectAnd50Points) {
    // One row per collected bonus, with the values before and after. Kind 1 adds one energy up to
    // 5, kind 7 adds 5 armor (3 becomes 8), and kinds 2, 4 and 6 set weapon 1, 3 and 5.
    struct Case {
        int kind;
        int32_t energyBefore, energyAfter;
        int32_t weaponBefore, weaponAfter;
        int32_t armorAfter; // from armor 3
        const char* sound;
    };
    const Case cases[] = {
        {1, 5, 5, 1, 1, 3, "sound/Energy_take.wav"}, // capped, still worth 50
        {1, 2, 3, 1, 1, 3, "sound/Energy_take.wav"}, {7, 5, 5, 1, 1, 8, "sound/Armor_take.wav"},
        {4, 5, 5, 5, 3, 3, "sound/C_take.wav"},      {2, 5, 5, 3, 1, 3, "sound/A_take.wav"},
        {6, 5, 5, 5, 5, 3, "sound/E_take.wav"}, // the sign swap stays right on no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ChangeEnergy(*P, c.energyBefore);
        ChangeWeapon(*P, c.weaponBefore);
        G().SetArmor(3);
        G().SetScore(100);
        TBonus& b = AddBonus(c.kind, 0, H().Y);
        b.Active = 1;
        b.Spawn();
        // Shown by hand, so that the check that collecting hides it can fail.
        iSpriteShow(Look(b).Sprite);
        CollectBonus(*P, b);
        ShowHudValues(*P); // as the level's frame ends
        EXPECT_EQ(G().GetEnergy(), c.energyAfter);
        EXPECT_EQ(Shown(HUD().EnergySprite), HUD().EnergyTexture(c.energyAfter));
        EXPECT_EQ(G().Weapon(), c.weaponAfter);
        EXPECT_EQ(Shown(HUD().WeaponSignSprite), HUD().WeaponSignTexture(c.weaponAfter));
        EXPECT_EQ(G().GetArmor(), c.armorAfter);
        EXPECT_EQ(G().GetScore(), 150);
        EXPECT_EQ(Starts(Look(b).TakeSound), 1);
        EXPECT_EQ(P->engine.sound(Look(b).TakeSound).path, c.sound);
        EXPECT_FALSE(Visible(Look(b).Sprite));
        EXPECT_FALSE(Visible(Look(b).FlashSprite));
        EXPECT_EQ(b.Active, 0);
        EXPECT_EQ(b.Collectable, 0);
        EXPECT_EQ(b.Taken, 1);
    }
}

TEST_F(PickupsTest, ArmorTwiceAddsTenAndShowsTheArmor) {
    G().SetArmor(0);
    // Hidden first, so that the picture seen at the end must come from collecting the armor.
    iSpriteHide(HL().ArmorSprite);
    for (int i = 0; i < 2; ++i) {
        TBonus& b = AddBonus(7, 0, 0);
        b.Spawn();
        CollectBonus(*P, b);
    }
    EXPECT_EQ(G().GetArmor(), 10);
    EXPECT_TRUE(Visible(HL().ArmorSprite));
}

TEST_F(PickupsTest, EffectsAreSilentWithSoundOff) {
    P->Settings.SoundOn = 0;
    TTerrorist& t = AddTerrorist(3, 30, true, false);
    t.Hit(20);
    EXPECT_EQ(Starts(P->Assets.HitSound), 0);
    EXPECT_EQ(Starts(Look(t).DieSound), 0);
    // Turning the sound off must silence the hit without stopping the death itself.
    EXPECT_EQ(t.Dying, 1);
}

} // namespace
