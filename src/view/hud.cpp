/*
 * Draws the gauges of the head-up display by keeping, for each one, the counter value whose
 * texture its sprite now carries. A gauge is a row of member pointers and small functions, so
 * Show, ShowFresh, Change and Destroy serve energy, weapon, lives and charge alike.
 * CreateHudTextures must run first, then RecreateHud makes the sprites, and from then on
 * ShowHudValues swaps a texture only where a counter has moved away from the value recorded in
 * Shown. The panel stands outside this scheme, since its picture never changes.
 */
#include "view/hud.h"

#include "core/asset_names.h"
#include "view/stage.h"
#include "world/hero/hero.h"

#include <string>

// The position in this list is the index PopupTexture takes, so the order must not change.
// Pictures come in pairs, the flying one at the even index and the one lying down after it: 4 is
// armor+fly, 5 is armor+down.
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

// Serves the numbered picture series; the number n is also the index under which the caller stores
// the texture.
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

// The sprite comes back without a texture; the caller gives it one, through ShowFresh for a gauge.
Handle MakeHudSprite(Stage& p, const HudSpriteRow& row) {
    Handle s = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
    iSpriteScaleSet(s, row.scale);
    iSpriteLocationSet(s, row.location);
    return s;
}

// The four gauges that show a counter: where each keeps its sprite, its counter, the value
// it shows, and the texture of a counter value.
struct HudGauge {
    // Pointers to members rather than to one view's fields, so the rows can be constants and are
    // applied to the stage's HudView at each call.
    Handle HudView::*sprite;
    int32_t (*value)(const Stage& p);
    void (*set)(Stage& p, int32_t value);
    int32_t HudShown::*shown;
    Handle (HudView::*texture)(int value) const;
};

const HudGauge kEnergy{&HudView::EnergySprite, [](const Stage& p) { return p.Game.GetEnergy(); },
                       [](Stage& p, int32_t v) { p.Game.SetEnergy(v); }, &HudShown::Energy,
                       &HudView::EnergyTexture};
const HudGauge kWeapon{&HudView::WeaponSignSprite, [](const Stage& p) { return p.Game.Weapon(); },
                       [](Stage& p, int32_t v) { p.Game.SetWeapon(v); }, &HudShown::Weapon,
                       &HudView::WeaponSignTexture};
// Once LastLifeLost is set this gauge reads 0 whatever the counter holds, and LivesTexture(0) is
// the no-lives picture. Setting the counter then still works but leaves the figure unchanged.
const HudGauge kLives{
    &HudView::LivesSprite,
    [](const Stage& p) { return p.View.Hud.LastLifeLost ? 0 : p.Game.GetLives(); },
    [](Stage& p, int32_t v) { p.Game.SetLives(v); }, &HudShown::Lives, &HudView::LivesTexture};
// Reading gives 0 while there is no hero, so the meter can be drawn between heroes; setting the
// charge needs a hero to exist.
const HudGauge kCharge{&HudView::ChargeSprite,
                       [](const Stage& p) { return p.Game.Hero ? p.Game.Hero->Charge : 0; },
                       [](Stage& p, int32_t v) { p.Game.Hero->Charge = v; }, &HudShown::Charge,
                       &HudView::ChargeTexture};
constexpr const HudGauge* kGauges[] = {&kEnergy, &kWeapon, &kLives, &kCharge};

// The gauge's sprite shows the texture of its counter's value: the texture of the value it
// showed goes first.
void Show(Stage& p, const HudGauge& gauge) {
    HudView& h = p.View.Hud;
    const Handle sprite = h.*gauge.sprite;
    int32_t& shown = h.Shown.*gauge.shown;
    const int32_t value = gauge.value(p);
    // An absent sprite is skipped with Shown left alone, and an unchanged value costs no swap,
    // which makes calling this on every draw cheap.
    if (sprite == 0 || shown == value) return;
    // The same call takes a texture off and puts one on, so the old one must be found from the
    // recorded value. With energy going from 3 to 5, EnergyTextures[3] is swapped out,
    // EnergyTextures[5] is swapped in, and 5 is recorded.
    iSpriteTextureSwap(sprite, (h.*gauge.texture)(shown));
    iSpriteTextureSwap(sprite, (h.*gauge.texture)(value));
    shown = value;
}

// A sprite made anew shows the counter's value.
void ShowFresh(Stage& p, const HudGauge& gauge) {
    HudView& h = p.View.Hud;
    const int32_t value = gauge.value(p);
    // A new sprite carries nothing to swap out, so one swap is enough. Recording the value is what
    // lets a later Show or Destroy find this texture again.
    iSpriteTextureSwap(h.*gauge.sprite, (h.*gauge.texture)(value));
    h.Shown.*gauge.shown = value;
}

void Change(Stage& p, const HudGauge& gauge, int32_t value) {
    gauge.set(p, value);
    Show(p, gauge);
}

// The shown texture is swapped back out before the sprite goes; nothing when it is absent.
void Destroy(Stage& p, const HudGauge& gauge) {
    HudView& h = p.View.Hud;
    // A reference, so that the zero written below reaches the view; after it Show skips the gauge
    // and a second Destroy does nothing.
    Handle& sprite = h.*gauge.sprite;
    if (sprite == 0) return;
    iSpriteTextureSwap(sprite, (h.*gauge.texture)(h.Shown.*gauge.shown));
    iSpriteDestroy(sprite);
    sprite = 0;
    h.Shown.*gauge.shown = HudShown::kNone;
}

} // namespace

void CreateHudTextures(Stage& p) {
    HudView& h = p.View.Hud;
    h.PanelTexture = iTextureCreate("data/Panel.png");
    // Zero lives has a field of its own, which is why the lives loop below begins at 1 and entry 0
    // of that table stays empty.
    h.NoLivesTexture = iTextureCreate("data/LF0.png");
    for (int e = 0; e <= 5; ++e) h.EnergyTextures[e] = TextureOfPattern("data/energy%d.png", e);
    for (int c = 0; c <= 10; ++c) h.ChargeTextures[c] = TextureOfPattern("data/sw%d.png", c);
    for (int l = 1; l <= 9; ++l) h.LivesTextures[l] = TextureOfPattern("data/LF%d.png", l);
    // Weapons count from 1 but the file list from 0: weapon 1 takes WeaponSignFiles[0], weapon 5
    // takes WeaponSignFiles[4].
    for (int w = 1; w <= 5; ++w) h.WeaponSignTextures[w] = iTextureCreate(WeaponSignFiles[w - 1]);
    for (int k = 1; k <= 7; ++k) h.TerrMissileTextures[k] = TextureOfPattern("data/terr%dm.png", k);
    for (int i = 0; i < 16; ++i) h.PopupTextures[i] = iTextureCreate(PopupTextureFiles[i]);
}

void RecreateHud(Stage& p, const std::function<void()>& afterPanel) {
    HudView& h = p.View.Hud;

    iSpriteDestroy(h.PanelSprite);
    h.PanelSprite = MakeHudSprite(p, PanelRow);
    iSpriteTextureSet(h.PanelSprite, h.PanelTexture);
    iSpriteTextureModeSet(h.PanelSprite, 3);
    // Calling an empty std::function throws, hence the test. The gauges have not been re-made yet
    // when this runs.
    if (afterPanel) afterPanel();

    // Destroy has to come before the new handle is stored, because it reads the old handle and the
    // recorded value to take the old texture off. The other gauges below follow the same order.
    Destroy(p, kEnergy);
    h.EnergySprite = MakeHudSprite(p, EnergyRow);
    ShowFresh(p, kEnergy);

    Destroy(p, kWeapon);
    h.WeaponSignSprite = MakeHudSprite(p, WeaponRow);
    ShowFresh(p, kWeapon);
    iSpriteTextureModeSet(h.WeaponSignSprite, 3);

    iSpriteHide(h.LivesSprite);
    Destroy(p, kLives);
    h.LivesSprite = MakeHudSprite(p, LivesRow);
    ShowFresh(p, kLives);
    iSpriteTextureModeSet(h.LivesSprite, 3);

    Destroy(p, kCharge);
    h.ChargeSprite = MakeHudSprite(p, ChargeRow);
    ShowFresh(p, kCharge);
    iSpriteTextureModeSet(h.ChargeSprite, 3);
}

void ShowHudValues(Stage& p) {
    for (const HudGauge* gauge : kGauges) Show(p, *gauge);
}

void ShowHud(Stage& p) {
    const HudView& h = p.View.Hud;
    for (Handle s :
         {h.PanelSprite, h.EnergySprite, h.WeaponSignSprite, h.ChargeSprite, h.LivesSprite})
        iSpriteShow(s);
}

void HideHud(Stage& p) {
    const HudView& h = p.View.Hud;
    for (Handle s :
         {h.PanelSprite, h.EnergySprite, h.WeaponSignSprite, h.ChargeSprite, h.LivesSprite})
        iSpriteHide(s);
}

// The counter is set even when the energy sprite has been destroyed; the picture then waits for
// RecreateHud.
void ChangeEnergy(Stage& p, int32_t energy) {
    Change(p, kEnergy, energy);
}

void ChangeWeapon(Stage& p, int32_t weapon) {
    Change(p, kWeapon, weapon);
}

void ChangeLives(Stage& p, int32_t lives) {
    Change(p, kLives, lives);
}

void ChangeCharge(Stage& p, int32_t charge) {
    Change(p, kCharge, charge);
}

void ShowLastLifeLost(Stage& p) {
    // The flag goes first because the lives gauge reads it. With one life on the counter, Show
    // finds 1 recorded and 0 wanted, and swaps LivesTextures[1] for the no-lives picture.
    // RecreateHud leaves the flag set, so a re-made figure still shows none.
    p.View.Hud.LastLifeLost = true;
    Show(p, kLives);
}

void DestroyEnergySprite(Stage& p) {
    Destroy(p, kEnergy);
}

void DestroyLivesSprite(Stage& p) {
    Destroy(p, kLives);
}

void PrintHudLines(Stage& p) {
    const Handle font = p.Assets.MainFont;
    iPrintColorSet(0, 1, 0, 1);
    iPrint("LEVEL" + std::to_string(p.Game.GetLevel()), TVector2{9, 8.9f}, TVector2{0.35f, 0.35f},
           0.1f, font);
    iPrint(std::to_string(p.Game.GetScore()), TVector2{9.5f, 9.7f}, TVector2{0.35f, 0.35f}, 0.1f,
           font);
    // The print colour stays in force between calls, so it is put back to white for whatever
    // prints next.
    iPrintColorSet(1, 1, 1, 1);
}

void PrintHudMark(Stage& p, const std::string& mark) {
    if (mark.empty()) return;
    // Between the weapon's sign and the score's box.
    const TVector2 scale{0.35f, 0.35f};
    // Half the measured width is taken off the centre at x 2.2, so a mark 2 units wide starts at
    // 1.2 and words of different length stay centred.
    const float width = iTextWidth(mark, scale, 0.1f, p.Assets.MainFont);
    iPrintColorSet(1, 0.82f, 0.29f, 1);
    iPrint(mark, {2.2f - width / 2, 9.9f}, scale, 0.1f, p.Assets.MainFont);
    iPrintColorSet(1, 1, 1, 1);
}
