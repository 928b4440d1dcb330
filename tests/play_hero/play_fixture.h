// A hand-built level to play the hero on: a fresh program on the headless engine with the
// manual clock, the world set up, the shell's sounds and pictures the hero uses, and a
// city or train level with no scenery but what a test places. Frames are run by calling the
// hero's step directly, 15 ms apart, each after the engine has read the input.
#pragma once

#include "view/play_actions.h"
#include "world/actors/bonus.h"
#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/hero/hero_control.h"
#include "world/hero/hero_keys.h"
#include "world/level.h"
#include "world/world_fixture.h"

#include <vector>

// Stands in for a terrorist: stands still and counts the hits it takes.
class TargetDummy : public TEnemy {
  public:
    using TEnemy::TEnemy;
    void Build() override {
        HalfWidth = 1.0L;
        HalfHeight = 1.5L;
        Energy = 20;
    }
    void Update(int32_t, int32_t) override {}
    void Hit(int32_t damage) override {
        Hits.push_back(damage);
        if (Tally) ++*Tally;
    }
    std::vector<int32_t> Hits;
    size_t* Tally = nullptr; // outlives the dummy, which a level's end destroys
};

// A pop-up that records being shot down.
class PopupDummy : public TScore {
  public:
    using TScore::TScore;
    void Build() override {
        HalfWidth = 1.0L;
        HalfHeight = 0.5L;
    }
    void Update(int32_t, int32_t) override {}
    void Spawn() override {
        ++Spawns;
        Falling = 1;
        Collectable = 1;
    }
    int Spawns = 0;
};

class PlayHero : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
        SharedAssets& s = P->Assets;
        s.StepSound = iSoundCreate("sound/step.WAV", 0);
        s.ShotGunSound = iSoundCreate("sound/shot_gun.WAV", 0);
        s.ShotLaserSound = iSoundCreate("sound/shot_laser.WAV", 0);
        s.FireSound = iSoundCreate("sound/fire.WAV", 0);
        s.HitSound = iSoundCreate("sound/hit.WAV", 0);
        s.HeroDieSound = iSoundCreate("sound/hero_die.WAV", 0);
        s.GameOverSprite = iSpriteCreate("data/sprite.x", s.MainCamera);
        s.MenuBackgroundSprite = iSpriteCreate("data/sprite.x", s.MainCamera);
        StartLevel(false);
    }

    // What the level start does for the hero and the HUD, without generating anything.
    void StartLevel(bool train) {
        G().SetLevel(G().GetLevel() + 1);
        G().TrainLevel = train ? 1 : 0;
        H().GroundY = GroundYOf(train);
        H().Y = H().GroundY;
        H().SupportLift = 0;
        G().SetArmor(0);
        // A level starts with gun A and no charge; the HUD shows what the rules hold.
        G().SetWeapon(1);
        H().Charge = 0;
        RecreateHud(*P);
        ShowGameSprites(*P);
        outcome = WorldOutcome::Playing;
    }

    // Frames of the hero's step with what the level makes of it, and the HUD's pictures
    // brought up to the counters, as the level's frame does; the terrorists and bonuses of
    // a test stand still. The last frame's outcome is kept.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(15);
            // The engine's step reads the input (what went down since the last frame); this
            // world gave it nothing else to do.
            E().frame();
            P->Actions = HeldActions(P->Controls);
            LevelScroll scroll(*P);
            outcome = FollowHero(*P, UpdateHero(*P, scroll));
            ShowHudValues(*P);
            DrawWorld(*P);
        }
    }
    bool Playing() const { return outcome == WorldOutcome::Playing; }
    WorldOutcome outcome = WorldOutcome::Playing;
    void Press(int key) { E().keyDown(key); }
    void Release(int key) { E().keyUp(key); }

    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }
    std::string Shows(Handle sprite) { return E().sprite(sprite).texturePath; }

    TargetDummy& AddTerrorist(long double x, long double y) {
        auto e = std::make_unique<TargetDummy>(*P);
        e->Build();
        e->X = x;
        e->Y = y;
        TargetDummy& ref = *e;
        G().Enemies.push_back(std::move(e));
        return ref;
    }

    // A real bonus of a kind (1 energy, 2..6 weapons A..E, 7 armor), active and flying.
    TBonus& AddBonus(long double x, long double y, int kind) {
        auto b = MakeBonus(*P, kind);
        b->Build();
        b->X = x;
        b->Y = y;
        b->Active = 1;
        TBonus& ref = *b;
        G().Bonuses.push_back(std::move(b));
        return ref;
    }

    // A solid wall of the given size standing at x.
    TFirstPlaneThing& AddWall(long double x, long double halfWidth, long double halfHeight) {
        auto& wall = AddProp<TBox>(x, H().GroundY);
        wall.HalfWidth = halfWidth;
        wall.HalfHeight = halfHeight;
        return wall;
    }

    // The flying missiles of a pool.
    std::vector<TMissile*> Flying(std::vector<std::unique_ptr<TMissile>>& pool) {
        std::vector<TMissile*> out;
        for (auto& m : pool)
            if (!m->MissileFree) out.push_back(m.get());
        return out;
    }
};
