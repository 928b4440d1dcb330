// The game record: counters, the hero, the scenery and the object lists of a level.
#pragma once

#include "engine/types.h"
#include "world/actors/prop_index.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class World;
class THero;
class TFirstPlaneThing;
class TEnemy;
class TBonus;

// One tile of a scenery layer: where it stands.
struct TTileSprite {
    TVector2 Pos;
};

// A building (Kind 1..8) or a wagon (Kind 1..4) of the current level.
struct TSceneryItem {
    uint32_t Serial = 0; // its number among everything the world made (World::NewSerial)
    TVector2 Pos;
    uint8_t Kind = 0;
};

class TGame {
  public:
    explicit TGame(World& program);
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // The counters are kept masked in memory; every read and write goes through these.
    int32_t GetScore() const { return Unmask(MaskedScore); }
    void SetScore(int32_t v) { MaskedScore = Unmask(v); }
    int32_t GetLevel() const { return Unmask(MaskedLevel); }
    void SetLevel(int32_t v) { MaskedLevel = Unmask(v); }
    int32_t GetEnergy() const { return Unmask(MaskedEnergy); }
    void SetEnergy(int32_t v) { MaskedEnergy = Unmask(v); }
    int32_t GetLives() const { return Unmask(MaskedLives); }
    void SetLives(int32_t v) { MaskedLives = Unmask(v); }
    int32_t GetArmor() const { return Unmask(MaskedArmor); }
    void SetArmor(int32_t v) { MaskedArmor = Unmask(v); }

    // The hero's current weapon, 1..5 (A..E).
    int32_t Weapon() const { return weapon_; }
    void SetWeapon(int32_t w) { weapon_ = w; }

    // The world as a whole.
    void SetUpWorld();
    // The hero made anew, as a new copy of the program makes him.
    void RenewHero();
    void NewGame();
    void ClearLevel();

  private:
    static constexpr uint32_t Mask = 0x6B3A9D25u;
    static int32_t Unmask(int32_t v) {
        return static_cast<int32_t>(static_cast<uint32_t>(v) ^ Mask);
    }

    World& P;
    int32_t MaskedScore = 0, MaskedLevel = 0, MaskedEnergy = 0, MaskedLives = 0, MaskedArmor = 0;
    int32_t weapon_ = 0;

  public:
    std::array<TTileSprite, 4> BackTiles{}, FrontTiles{};
    std::vector<TSceneryItem> Buildings, Wagons;
    std::vector<std::unique_ptr<TFirstPlaneThing>> Props;
    // The solid props by x, for the collision tests (FirstSolidProp): not part of the game,
    // made again from Props when asked after PropsByX.Moved() or a change of the list.
    mutable PropIndex PropsByX;
    std::vector<std::unique_ptr<TEnemy>> Enemies;
    std::vector<std::unique_ptr<TBonus>> Bonuses;
    uint8_t WorldReady = 0;
    uint8_t TrainLevel = 0;
    // What the game's random draws are seeded from (see LevelSeed).
    uint32_t GameSeed = 1, LevelsBuilt = 0, Reloads = 0;
    std::unique_ptr<THero> Hero;
};
