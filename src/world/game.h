// The game record: counters, the hero, the scenery and the object lists of a level.
#pragma once

#include "core/shared_assets.h"
#include "engine/engine.h"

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

// Indices into TGame::HudSlots: HUD sprites, the texture tables indexed by their counters,
// textures shared by missiles, pop-ups and bonuses, and the current weapon.
namespace hud {
constexpr int EnergyTextures = 0;       // + energy 0..5
constexpr int WeaponSignSprite = 6;     //
constexpr int WeaponSignTextures = 6;   // + weapon 1..5
constexpr int LivesSprite = 12;         //
constexpr int LivesTextures = 12;       // + lives 1..9
constexpr int ChargeSprite = 22;        //
constexpr int ChargeTextures = 23;      // + charge 0..10
constexpr int TerrMissileTextures = 33; // + terrorist kind 1..7
constexpr int PopupTextures = 41;       // 16 pictures, see PopupTextureFiles
constexpr int Weapon = 57;
constexpr int Count = 58;
} // namespace hud

// The counter value each HUD gauge shows (kNone while it has no sprite).
struct HudShown {
    static constexpr int32_t kNone = -1;
    int32_t Energy = kNone, Weapon = kNone, Lives = kNone, Charge = kNone;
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

    // The hero's current weapon, 1..5 (A..E), kept in the last HUD slot.
    int32_t Weapon() const { return HudSlots[hud::Weapon]; }
    void SetWeapon(int32_t w) { HudSlots[hud::Weapon] = w; }

    Handle WeaponSignSprite() const { return HudSlots[hud::WeaponSignSprite]; }
    Handle LivesSprite() const { return HudSlots[hud::LivesSprite]; }
    Handle ChargeSprite() const { return HudSlots[hud::ChargeSprite]; }
    // Entries of the HUD texture tables by counter value; 0 outside a table's range.
    Handle EnergyTexture(int energy) const { return Entry(hud::EnergyTextures, 0, 5, energy); }
    Handle WeaponSignTexture(int weapon) const {
        return Entry(hud::WeaponSignTextures, 1, 5, weapon);
    }
    Handle LivesTexture(int lives) const {
        return lives == 0 ? NoLivesTexture : Entry(hud::LivesTextures, 1, 9, lives);
    }
    Handle ChargeTexture(int charge) const { return Entry(hud::ChargeTextures, 0, 10, charge); }
    Handle TerrMissileTexture(int kind) const {
        return Entry(hud::TerrMissileTextures, 1, 7, kind);
    }
    Handle PopupTexture(int i) const { return Entry(hud::PopupTextures, 0, 15, i); }

    // The world as a whole.
    void SetUpWorld();
    // The hero made anew, as a new copy of the program makes him; the old one's pictures go.
    void RenewHero();
    void NewGame();
    void ClearLevel();
    // The HUD's sprites (the view shows and hides the rest).
    void ShowGameSprites();
    void HideGameSprites();

  private:
    static constexpr uint32_t Mask = 0x6B3A9D25u;
    static int32_t Unmask(int32_t v) {
        return static_cast<int32_t>(static_cast<uint32_t>(v) ^ Mask);
    }

    Handle Entry(int base, int lo, int hi, int v) const {
        return v < lo || v > hi ? 0 : HudSlots[base + v];
    }

    World& P;
    int32_t MaskedScore = 0, MaskedLevel = 0, MaskedEnergy = 0, MaskedLives = 0, MaskedArmor = 0;

  public:
    std::array<TTileSprite, 4> BackTiles{}, FrontTiles{};
    std::vector<TSceneryItem> Buildings, Wagons;
    std::vector<std::unique_ptr<TFirstPlaneThing>> Props;
    std::vector<std::unique_ptr<TEnemy>> Enemies;
    std::vector<std::unique_ptr<TBonus>> Bonuses;
    uint8_t WorldReady = 0;
    uint8_t TrainLevel = 0;
    // What the game's random draws are seeded from (see LevelSeed).
    uint32_t GameSeed = 1, LevelsBuilt = 0, Reloads = 0;
    std::unique_ptr<THero> Hero;
    Handle PanelTexture = 0;
    Handle NoLivesTexture = 0; // the lives figure once the last life is lost
    Handle PanelSprite = 0;
    Handle EnergySprite = 0;
    std::array<int32_t, hud::Count> HudSlots{};
    HudShown Shown;
    // The last life is lost: the HUD shows no life left, while the counter keeps the last
    // one for the rules and the saved game.
    uint8_t LastLifeLost = 0;
};
