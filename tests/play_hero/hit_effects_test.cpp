// Hits you can see, through the scene: the hero and a terrorist flash as they are hit,
// sparks fly where a shot meets a crate, and the view shakes on the hero's hits and on
// explosions while the player has the screen shake on. None of it touches the rules.
#include "core/keys.h"
#include "play_fixture.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero_damage.h"

#include <cmath>

namespace {

using namespace scan;

class HitEffects : public PlayHero {
  protected:
    bool Shaken() {
        const TVector2 d = E().viewShake();
        return d.x != 0 || d.y != 0;
    }
    // The farthest the view moves over the next frames.
    float Shake(int frames) {
        float farthest = 0;
        for (int i = 0; i < frames; ++i) {
            const TVector2 d = E().viewShake();
            farthest = std::max({farthest, std::fabs(d.x), std::fabs(d.y)});
            Frame();
        }
        return farthest;
    }
    int Sparks() { return E().particle(P->View.Sparks.System).alive; }
    // A crate standing on the street at x.
    TFirstPlaneThing& Crate(long double x) { return AddProp<TBox>(x, H().GroundY + 1); }
};

// The hero's hit: a red flash of every layer for a quarter of a second, and the view shakes
// a little, only while the player has the shake on; the energy goes as it always went.
TEST_F(HitEffects, TheHeroFlashesRedAndTheViewShakesWhenHeIsHit) {
    for (uint8_t shake : {1, 0}) {
        SCOPED_TRACE(int(shake));
        P->Controls.ScreenShake = shake;
        const int32_t energy = G().GetEnergy();
        DamageHero(*P, 1);
        EXPECT_EQ(G().GetEnergy(), energy - 1);
        for (Handle s : {HL().BSprite, HL().WSprite, HL().SSprite, HL().DieSprite}) {
            const engine::SpriteView v = E().sprite(s);
            EXPECT_FLOAT_EQ(v.flash, 1);
            EXPECT_FLOAT_EQ(v.flashR, 1);
            EXPECT_LT(v.flashG, 0.5f);
            EXPECT_FLOAT_EQ(v.r, 1) << "its own colour stays";
        }
        EXPECT_EQ(Shaken(), shake == 1);
        const float farthest = Shake(10);
        EXPECT_EQ(farthest > 0.1f, shake == 1);
        EXPECT_LE(farthest, 0.3f);
        EXPECT_GT(E().sprite(HL().BSprite).flash, 0);
        Frame(10);
        EXPECT_EQ(E().sprite(HL().BSprite).flash, 0);
        EXPECT_FALSE(Shaken());
    }
    // Armor takes the hit: it is a hit all the same.
    G().SetArmor(5);
    DamageHero(*P, 1);
    EXPECT_EQ(G().GetArmor(), 4);
    EXPECT_GT(E().sprite(HL().ArmorSprite).flash, 0);
}

// A shot that lands on a terrorist makes it flash as it loses its energy.
TEST_F(HitEffects, AShotThatLandsMakesTheTerroristFlash) {
    auto made = MakeTerrorist(*P, 1);
    made->Build();
    made->X = 8;
    made->Y = H().GroundY - 0.2L;
    TEnemy& t = *made;
    G().Enemies.push_back(std::move(made));
    ChangeWeapon(*P, 1);
    Press(LCtrl); // one shot
    Frame();
    Release(LCtrl);
    for (int i = 0; i < 40 && t.Energy == 20; ++i) Frame();
    ASSERT_EQ(t.Energy, 10);
    EXPECT_GT(E().sprite(Look(t).Sprite).flash, 0.8f);
    Frame(12);
    EXPECT_EQ(E().sprite(Look(t).Sprite).flash, 0);
    EXPECT_FALSE(Shaken()) << "a terrorist's hit does not shake the view";
}

// A gun's shot meeting a crate throws a few sparks where it met it; the fully charged ball
// bursts with many and shakes the view. The shot is spent either way, as before.
TEST_F(HitEffects, ShotsMeetingACrateThrowSparksAndTheBallsBurstShakes) {
    const TFirstPlaneThing& crate = Crate(7);
    ChangeWeapon(*P, 1);
    Press(LCtrl);
    Frame();
    Release(LCtrl);
    for (int i = 0; i < 30 && Sparks() == 0; ++i) Frame();
    const int gunSparks = Sparks();
    EXPECT_GT(gunSparks, 5);
    const TVector3 at = E().particle(P->View.Sparks.System).emitterLocation;
    const TVector3 camera = P->Assets.CameraPos;
    const float x = (at.x - camera.x) * 16 / 5.5f;
    EXPECT_NEAR(x, crate.X - crate.HalfWidth, 0.8) << "at the crate's side";
    EXPECT_FALSE(Shaken()) << "a gun's shot shakes nothing";
    for (auto& m : H().MissilesA) EXPECT_EQ(m->MissileFree, 1);
    Frame(30);
    EXPECT_EQ(Sparks(), 0) << "they fly a moment, then they are gone";

    Press(Pad0);
    for (int i = 0; i < 400 && H().Charge < 10; ++i) Frame();
    Release(Pad0);
    for (int i = 0; i < 30 && Sparks() == 0; ++i) Frame();
    EXPECT_GE(Sparks(), 3 * gunSparks);
    EXPECT_TRUE(Shaken());
    for (auto& m : H().MissilesS) EXPECT_EQ(m->MissileFree, 1);
    // With the shake off the burst still throws its sparks, and the view stands.
    Frame(40);
    P->Controls.ScreenShake = 0;
    Press(Pad0);
    for (int i = 0; i < 400 && H().Charge < 10; ++i) Frame();
    Release(Pad0);
    for (int i = 0; i < 30 && Sparks() == 0; ++i) Frame();
    EXPECT_GT(Sparks(), gunSparks);
    EXPECT_FALSE(Shaken());
}

// A bonus shot out of the sky bursts: an explosion, which shakes the view.
TEST_F(HitEffects, ABonusShotDownShakesTheView) {
    TBonus& b = AddBonus(8, H().Y + 0.35L, 1);
    ChangeWeapon(*P, 1);
    Press(LCtrl);
    for (int i = 0; i < 40 && !b.Falling; ++i) Frame();
    Release(LCtrl);
    ASSERT_TRUE(b.Falling);
    EXPECT_GT(Shake(5), 0.1f);
}

} // namespace
