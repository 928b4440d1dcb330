// A fresh world on the headless engine, the game's rules alone, with what they need from
// the engine start: the camera and the sprite mesh in memory. Levels are put together by
// hand here; the generators and the level start build them in the game.
#pragma once

#include "common/looks.h"
#include "view/hud.h"
#include "view/image_cache.h"
#include "view/stage.h"
#include "view/world_ops.h"
#include "world/actors/props.h"
#include "world/game.h"
#include "world/hero/hero.h"
#include "world/scenery.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

// The manual clock, whose time is also the time of the frame the rules play.
class FrameClock : public engine::ManualClock {
  public:
    void advance(uint32_t ms) {
        ManualClock::advance(ms);
        if (world) world->Now = nowMs();
    }
    void set(uint32_t ms) {
        ManualClock::set(ms);
        if (world) world->Now = nowMs();
    }
    World* world = nullptr;
};

class WorldFixture : public ::testing::Test, public DrawnStage {
  protected:
    void SetUp() override { MakeProgram(); }

    void MakeProgram() {
        P.reset();
        StageConfig config;
        config.engine.backend = engine::Backend::Headless;
        config.engine.assetRoot = KORVANTA_BUILD_DIR;
        config.engine.clock = &clock;
        P = std::make_unique<Stage>(config);
        clock.world = P.get();
        P->Now = clock.nowMs();
        PrepareWorld(*P);
        ASSERT_GT(P->Assets.SpriteMeshData.Size(), 0);
    }

    TGame& G() { return P->Game; }
    THero& H() { return *P->Game.Hero; }
    Stage& TheStage() override { return *P; }
    // The end of a frame of play: the landscape moves on, everything is placed and drawn.
    void EndFrame() {
        MoveScenery(*P);
        DrawWorld(*P);
    }

    template <class T> T& AddProp(long double x, long double y) {
        auto prop = std::make_unique<T>(*P);
        prop->Build();
        prop->X = x;
        prop->Y = y;
        T& ref = *prop;
        G().Props.push_back(std::move(prop));
        return ref;
    }

    // What the level start does for the scenery and the HUD, with a hand-made row of
    // buildings or wagons and a few props.
    void BuildLevel(bool train) {
        G().SetLevel(G().GetLevel() + 1);
        G().TrainLevel = train ? 1 : 0;
        H().GroundY = GroundYOf(train);
        H().Y = H().GroundY;
        H().SupportLift = 0;
        SetUpLayers(*P, train);
        for (bool front : {false, true})
            for (int tile = 1; tile <= 4; ++tile) SetUpTileLook(*P, train, front, tile);
        if (train) {
            float cursor = -20;
            for (uint8_t kind : {2, 1, 4, 3}) {
                const WagonKind& k = WagonKinds[kind];
                AddWagon(*P, kind, TVector2{cursor + k.centre, k.y});
                if (k.roof) {
                    auto& roof = AddProp<TVagonRectangle>(cursor + k.centre, k.y);
                    roof.HalfHeight = k.roofHalfHeight;
                    roof.HalfWidth = k.roofHalfWidth;
                }
                cursor += k.width;
            }
        } else {
            float cursor = -16;
            for (uint8_t kind : {1, 3, 2, 8}) {
                const BuildingKind& k = BuildingKinds[kind];
                AddBuilding(*P, kind, TVector2{cursor + k.centre, k.y});
                cursor += k.width;
            }
            // Props are placed as the generator places them: centred on the ground line.
            const long double ground = H().GroundY;
            AddProp<TBox>(6, ground);
            AddProp<TYellowCar>(-9, ground);
            AddProp<TTruck>(13, ground);
            AddProp<TLowBeam>(30, ground + 5);
            AddProp<TWindowFire>(-2, 2);
        }
        DrawWorld(*P);
        H().PlaceLayers();
        // A level starts with gun A and no charge; the HUD shows what the rules hold.
        G().SetWeapon(1);
        H().Charge = 0;
        RecreateHud(*P);
        LowerMovingSprites(*P);
        ShowGameSprites(*P);
        EndFrame();
    }

    FrameClock clock;
    std::unique_ptr<Stage> P;
};
