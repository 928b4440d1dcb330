// A fresh program on the headless engine with the manual clock, the world set up, the hero
// standing on the city ground at x = 0 and the HUD made. Terrorists, bonuses and props are
// added by hand; a "frame" here is one Update with the clock moved on 15 ms.
#pragma once

#include "world/actors/bonuses.h"
#include "world/actors/popups.h"
#include "world/actors/terr_missile.h"
#include "world/actors/terrorists.h"
#include "world/world_fixture.h"

class ActorsFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
        H().GroundY = GroundYOf(false);
        H().X = 0;
        H().Y = H().GroundY;
        H().HalfWidth = 1.5L;
        H().HalfHeight = 1.9L;
        // A level starts with gun A and no charge; the HUD shows what the rules hold.
        G().SetWeapon(1);
        H().Charge = 0;
        RecreateHud(*P);
        // The engine start makes the shared sounds; terrorists play this one when hit.
        P->Assets.HitSound = iSoundCreate("sound/hit.WAV", 0);
    }

    // A built terrorist at x, on the ground, in Enemies.
    TTerrorist& AddTerrorist(int kind, long double x, bool facingRight, bool walking = true) {
        auto made = MakeTerrorist(*P, kind);
        made->Build();
        auto& t = static_cast<TTerrorist&>(*made);
        t.X = x;
        t.Walking = walking ? 1 : 0;
        if (!facingRight) t.ShowFrame(0, 1);
        G().Enemies.push_back(std::move(made));
        return t;
    }

    TBonus& AddBonus(int kind, long double x, long double y) {
        auto made = MakeBonus(*P, kind);
        made->Build();
        made->X = x;
        made->Y = y;
        TBonus& b = *made;
        G().Bonuses.push_back(std::move(made));
        return b;
    }

    void Frame(TEnemy& t) {
        clock.advance(15);
        t.Update(0, 0);
    }

    int FlyingMissiles(const TEnemy& t) const {
        int n = 0;
        for (auto& m : t.Missiles) n += m->MissileFree ? 0 : 1;
        return n;
    }

    int Starts(Handle sound) { return E().sound(sound).starts; }
    Handle Shown(Handle sprite) { return E().sprite(sprite).texture; }
    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }
};
