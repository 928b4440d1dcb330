// The hero's real gun against real terrorists, as the level generator leaves them: the hit
// test must meet a terrorist where it stands, and two shots kill it.
#include "core/keys.h"
#include "play_actors/actors_fixture.h"
#include "view/play_actions.h"
#include "world/hero/hero_control.h"
#include "world/hero/hero_keys.h"

namespace {

class HeroShotTest : public ActorsFixture {
  protected:
    void SetUp() override {
        ActorsFixture::SetUp();
        ChangeWeapon(*P, 1);
    }

    void HeroFrame() {
        clock.advance(15);
        P->Actions = HeldActions(P->Controls);
        LevelScroll scroll(*P);
        UpdateHero(*P, scroll);
    }

    // Holds fire until the terrorist dies or the frames run out.
    void ShootUntilDead(const TTerrorist& t, int frames) {
        E().keyDown(scan::LCtrl);
        for (int i = 0; i < frames && !t.Dying; ++i) {
            HeroFrame();
        }
        E().keyUp(scan::LCtrl);
    }

    int InFlight() const {
        int n = 0;
        for (auto& m : P->Game.Hero->MissilesA) n += m->MissileFree ? 0 : 1;
        return n;
    }
};

TEST_F(HeroShotTest, TwoShotsOfTheGunKillATerroristOfEveryKindStandingOnTheGround) {
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        // Turned away, so that it does not shoot back.
        TTerrorist& t = AddTerrorist(kind, 8, true, false);
        EXPECT_EQ(t.Y, H().GroundY - 0.2L);
        EXPECT_GT(t.HalfHeight, 0);
        EXPECT_GT(t.HalfWidth, 0);
        ShootUntilDead(t, 200);
        EXPECT_EQ(t.Dying, 1);
        EXPECT_EQ(t.Energy, 0);
        EXPECT_EQ(t.Popup->Active, 1);
        // Let the last missiles fly out before the next kind.
        for (int i = 0; i < 100; ++i) {
            HeroFrame();
        }
    }
}

TEST_F(HeroShotTest, OneShotHurtsButDoesNotKill) {
    TTerrorist& t = AddTerrorist(1, 8, true, false);
    E().keyDown(scan::LCtrl);
    HeroFrame();
    E().keyUp(scan::LCtrl);
    for (int i = 0; i < 40 && t.Energy == 20; ++i) {
        HeroFrame();
    }
    EXPECT_EQ(t.Energy, 10);
    EXPECT_EQ(t.Dying, 0);
    EXPECT_EQ(InFlight(), 0); // the missile that hit is spent
}

} // namespace
