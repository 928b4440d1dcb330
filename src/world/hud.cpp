/*
 * Draws the panel with its gauges for energy, weapon, lives and charge, and prints the level and
 * score. Each gauge pairs a counter in the game with a sprite and with the value that sprite shows
 * now, so a counter may change on its own and the sprite catches up when Show next runs.
 * CreateHudTextures loads the textures and has to come before RecreateHud, which builds the
 * sprites from them. The Change functions store a counter and redraw its gauge at once;
 * ShowHudValues brings all four up to date.
 */
#include "world/hud.h"

#include "core/asset_names.h"
#include "world/hero/hero.h"
#include "world/world.h"

#include <string>

// Each pick-up has two neighbours here, flying at the even index and fallen at the odd one: 6 is
// wAfly, 7 is wAdown. CreateHudTextures fills the slots in this order.
const char* const PopupTextureFiles[16] = {
    "data/100fly.png",    "data/100down.png",    "data/energy+fly.png", "data/energy+down.png",
    "data/armor+fly.png", "data/armor+down.png", "data/wAfly.png",      "data/wAdown.png",
    "data/wBfly.png",     "data/wBdown.png",     "data/wCfly.png",      "data/wCdown.png",
    "data/wDfly.png",     "data/wDdown.png",     "data/wEfly.png",      "data/wEdown.png",
};

namespace {

const char* const WeaponSignFiles[5] = {"data/Awep_sign.png", "data/Bwep_sign.png",
                                        "data/Cwep_sign.png", "data/Dwep_sign.png",
                                        "data/Ewep_sign.png"};

Handle TextureOfPattern(const char* pattern, int n) {
    return iTextureCreate(NumberedName(pattern, n));
}

struct HudSpriteRow {
    TVector2 scale, location;
};
constexpr HudSpriteRow PanelRow{{20.05f, 3.35f}, {0, 9.34f}};
constexpr HudSpriteRow EnergyRow{{5.875f, 2.2f}, {-11, 10.3f}};
constexpr HudSpriteRow WeaponRow{{0.55f, 0.7f}, {-4.8f, 10.3f}};
constexpr HudSpriteRow LivesRow{{1.6f, 1.6f}, {-12, 11}};
constexpr HudSpriteRow ChargeRow{{11.975f, 1.75f}, {6.55f, 10.6f}};

Handle MakeHudSprite(World& P, const HudSpriteRow& row) {
    Handle s = iSpriteCreate("data/sprite.x", P.Assets.MainCamera);
    iSpriteScaleSet(s, row.scale);
    iSpriteLocationSet(s, row.location);
    return s;
}

int32_t& Slot(World& P, int i) {
    return P.Game.HudSlots[i];
}

// The four gauges that show a counter: where each keeps its sprite, its counter, the value
// it shows, and the texture of a counter value.
struct HudGauge {
    // Returns a reference so that Destroy can zero the stored handle itself.
    Handle& (*sprite)(TGame& g);
    int32_t (*value)(const TGame& g);
    void (*set)(TGame& g, int32_t value);
    int32_t HudShown::*shown;
    Handle (TGame::*texture)(int value) const;
};

const HudGauge kEnergy{[](TGame& g) -> Handle& { return g.EnergySprite; },
                       [](const TGame& g) { return g.GetEnergy(); },
                       [](TGame& g, int32_t v) { g.SetEnergy(v); }, &HudShown::Energy,
                       &TGame::EnergyTexture};
const HudGauge kWeapon{[](TGame& g) -> Handle& { return g.HudSlots[hud::WeaponSignSprite]; },
                       [](const TGame& g) { return g.Weapon(); },
                       [](TGame& g, int32_t v) { g.SetWeapon(v); }, &HudShown::Weapon,
                       &TGame::WeaponSignTexture};
// Reads 0 once LastLifeLost is set, whatever GetLives holds, so ChangeLives then stores its number
// without showing it.
const HudGauge kLives{[](TGame& g) -> Handle& { return g.HudSlots[hud::LivesSprite]; },
                      [](const TGame& g) { return g.LastLifeLost ? 0 : g.GetLives(); },
                      [](TGame& g, int32_t v) { g.SetLives(v); }, &HudShown::Lives,
                      &TGame::LivesTexture};
// Reads through G.Hero, and Show asks for the value before it tests the sprite, so a hero must
// exist even when the charge sprite does not.
const HudGauge kCharge{[](TGame& g) -> Handle& { return g.HudSlots[hud::ChargeSprite]; },
                       [](const TGame& g) { return g.Hero->Charge; },
                       [](TGame& g, int32_t v) { g.Hero->Charge = v; }, &HudShown::Charge,
                       &TGame::ChargeTexture};
constexpr const HudGauge* kGauges[] = {&kEnergy, &kWeapon, &kLives, &kCharge};

// The gauge's sprite shows the texture of its counter's value: the texture of the value it
// showed goes first.
void Show(TGame& G, const HudGauge& gauge) {
    const Handle sprite = gauge.sprite(G);
    int32_t& shown = G.Shown.*gauge.shown;
    const int32_t value = gauge.value(G);
    // Compares with what the sprite shows, not with the previous count: energy going from 5 to 4
    // to 3 between two calls costs one exchange, 5 out and 3 in.
    if (sprite == 0 || shown == value) return;
    iSpriteTextureSwap(sprite, (G.*gauge.texture)(shown));
    iSpriteTextureSwap(sprite, (G.*gauge.texture)(value));
    shown = value;
}

// A sprite made anew shows the counter's value.
void ShowFresh(TGame& G, const HudGauge& gauge) {
    // Unlike Show, this takes no old texture off, so it belongs right after MakeHudSprite.
    const int32_t value = gauge.value(G);
    iSpriteTextureSwap(gauge.sprite(G), (G.*gauge.texture)(value));
    G.Shown.*gauge.shown = value;
}

void Change(World& P, const HudGauge& gauge, int32_t value) {
    gauge.set(P.Game, value);
    Show(P.Game, gauge);
}

// The shown texture is swapped back out before the sprite goes; nothing when it is absent.
void Destroy(World& P, const HudGauge& gauge) {
    TGame& G = P.Game;
    Handle& sprite = gauge.sprite(G);
    if (sprite == 0) return;
    iSpriteTextureSwap(sprite, (G.*gauge.texture)(G.Shown.*gauge.shown));
    iSpriteDestroy(sprite);
    // With the handle at 0, Show and a second Destroy leave this gauge alone; kNone records that
    // no texture is on.
    sprite = 0;
    G.Shown.*gauge.shown = HudShown::kNone;
}

} // namespace

void CreateHudTextures(World& P) {
    TGame& G = P.Game;
    G.PanelTexture = iTextureCreate("data/Panel.png");
    // The lives loop below starts at 1, so the picture for 0 has this field of its own.
    G.NoLivesTexture = iTextureCreate("data/LF0.png");
    for (int e = 0; e <= 5; ++e)
        Slot(P, hud::EnergyTextures + e) = TextureOfPattern("data/energy%d.png", e);
    for (int c = 0; c <= 10; ++c)
        Slot(P, hud::ChargeTextures + c) = TextureOfPattern("data/sw%d.png", c);
    for (int l = 1; l <= 9; ++l)
        Slot(P, hud::LivesTextures + l) = TextureOfPattern("data/LF%d.png", l);
    for (int w = 1; w <= 5; ++w)
        Slot(P, hud::WeaponSignTextures + w) = iTextureCreate(WeaponSignFiles[w - 1]);
    for (int k = 1; k <= 7; ++k)
        Slot(P, hud::TerrMissileTextures + k) = TextureOfPattern("data/terr%dm.png", k);
    for (int i = 0; i < 16; ++i)
        Slot(P, hud::PopupTextures + i) = iTextureCreate(PopupTextureFiles[i]);
}

void RecreateHud(World& P, const std::function<void()>& afterPanel) {
    TGame& G = P.Game;
    THero& H = *G.Hero;

    iSpriteDestroy(G.PanelSprite);
    G.PanelSprite = MakeHudSprite(P, PanelRow);
    iSpriteTextureSet(G.PanelSprite, G.PanelTexture);
    iSpriteTextureModeSet(G.PanelSprite, 3);
    // Runs between the panel and the gauges, so any sprites it makes come after the one and before
    // the others. An empty function is skipped.
    if (afterPanel) afterPanel();

    Destroy(P, kEnergy);
    G.EnergySprite = MakeHudSprite(P, EnergyRow);
    ShowFresh(G, kEnergy);

    Destroy(P, kWeapon);
    Slot(P, hud::WeaponSignSprite) = MakeHudSprite(P, WeaponRow);
    // A rebuilt HUD starts with weapon 1 and, further down, charge 0, while energy and lives keep
    // their counts. Each reset has to precede ShowFresh, which reads the counter.
    G.SetWeapon(1);
    ShowFresh(G, kWeapon);
    iSpriteTextureModeSet(G.WeaponSignSprite(), 3);

    if (Handle s = G.LivesSprite()) iSpriteHide(s);
    Destroy(P, kLives);
    Slot(P, hud::LivesSprite) = MakeHudSprite(P, LivesRow);
    ShowFresh(G, kLives);
    iSpriteTextureModeSet(G.LivesSprite(), 3);

    Destroy(P, kCharge);
    Slot(P, hud::ChargeSprite) = MakeHudSprite(P, ChargeRow);
    H.Charge = 0;
    ShowFresh(G, kCharge);
    iSpriteTextureModeSet(G.ChargeSprite(), 3);
}

// Picks up counters that the rules changed directly, as DamageHero does with the energy and
// ChargeStep with the charge.
void ShowHudValues(World& P) {
    for (const HudGauge* gauge : kGauges) Show(P.Game, *gauge);
}

void ChangeEnergy(World& P, int32_t energy) {
    Change(P, kEnergy, energy);
}

void ChangeWeapon(World& P, int32_t weapon) {
    Change(P, kWeapon, weapon);
}

void ChangeLives(World& P, int32_t lives) {
    Change(P, kLives, lives);
}

void ChangeCharge(World& P, int32_t charge) {
    Change(P, kCharge, charge);
}

void ShowLastLifeLost(World& P) {
    P.Game.LastLifeLost = 1;
    Show(P.Game, kLives);
}

// ChangeEnergy still stores the count afterwards, but nothing shows it until RecreateHud makes a
// new sprite.
void DestroyEnergySprite(World& P) {
    Destroy(P, kEnergy);
}

void DestroyLivesSprite(World& P) {
    Destroy(P, kLives);
}

void PrintHudLines(World& P) {
    const Handle font = P.Assets.MainFont;
    iPrintColorSet(0, 1, 0, 1);
    iPrint("LEVEL" + std::to_string(P.Game.GetLevel()), TVector2{9, 8.9f}, TVector2{0.35f, 0.35f},
           0.1f, font);
    iPrint(std::to_string(P.Game.GetScore()), TVector2{9.5f, 9.7f}, TVector2{0.35f, 0.35f}, 0.1f,
           font);
    // The color stays set for later prints, so it goes back to white.
    iPrintColorSet(1, 1, 1, 1);
}
