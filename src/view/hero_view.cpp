/*
 * Builds the hero's sprites, textures, missile pools and flames, and keeps them in step with the
 * hero of the world. FollowHero makes or drops the whole look when the hero's serial changes.
 * After that two paths feed it: PlaceHero reads frames, facing and missile positions from the
 * hero, while ShowHeroEvent acts on events that move the body, change the pose, fire a shot or
 * flash a hit. Body parts are reached through the table kLayers, and missiles by a kind and an
 * index that mean the same in the hero and in the look.
 */
#include "view/hero_view.h"

#include "core/asset_names.h"
#include "view/effects.h"
#include "view/image_cache.h"
#include "view/stage.h"
#include "world/hero/hero_missiles.h"
#include "world/hero/hero_weapons.h"

#include <cmath>
#include <numbers>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// The flame's particles live in the camera's particle space: world units scaled by
// 5.5 / 16 and shifted by how far the camera has followed the scroll.
constexpr long double ParticleScale = 5.5L / 16;
constexpr int kHeroFlashMs = 240;

// Where the muzzle flash shows, by aim, and its orientation in degrees facing right and left.
constexpr MuzzleRow FlashMuzzle{{0, 3, 3, 0, 1.8L, 0}, 3.6L, 0.35L, 3.5L};
// Indexed by aim 1..5; entry 0 is not used, as ValidAim never returns it. The left angle is 180
// minus the right one: aim 2 is 45 and 135, aim 4 is -45 and 225. For aim 5 that gives 270,
// written as -90.
constexpr float FlashDegreesRight[6] = {0, 0, 45, 90, -45, -90};
constexpr float FlashDegreesLeft[6] = {0, 180, 135, 90, 225, -90};

// Each missile kind's mesh number, picture and size, by HeroMissileKind. S starts with A's
// picture; firing gives it its own.
struct MissileLookRow {
    // The number MeshSprite is asked for; several kinds may share one.
    int meshId;
    Handle HeroLook::*texture; // null: the first weapon-E picture
    TVector2 scale;
};
// MakePool indexes this by the kind's number, so the rows must stay in the order A, B, C, E, S,
// the same as in both PoolOf functions.
const MissileLookRow MissileRows[] = {
    {1000020, &HeroLook::MissileTexA, {0.55f, 0.55f}},
    {1000021, &HeroLook::MissileTexB, {0.55f, 0.55f}},
    {1000021, &HeroLook::MissileTexC, {1.875f, 0.45f}},
    {1000021, nullptr, {2.05f, 0.575f}},
    {1000025, &HeroLook::MissileTexA, {3.4f, 3.25f}},
};

// Entry 0 is never a picture, so an array of 6 serves frames 1 to 5. Any other frame gives handle
// 0, which lets the hero's counters be passed in unchecked.
template <size_t N> Handle Pick(const std::array<Handle, N>& table, int32_t frame) {
    return frame >= 1 && static_cast<size_t>(frame) < N ? table[frame] : 0;
}

// One row per part, in the order of HeroLayer: its sprite, the counter of the hero that
// holds its frame (none: always frame 1), and its texture of a facing and frame.
struct HeroLayerRow {
    Handle HeroLook::*sprite;
    int32_t THero::*frame;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get the
    // look as an argument.
    Handle (*texture)(const HeroLook& h, bool right, int32_t frame);
};

// RowOf uses the layer's number as the index, and HeroLook::Shown is indexed the same way, so a
// row added or moved here needs the same change in HeroLayer. Two pairs of parts share a counter
// and change together: B with BSh by Aim, S with Sh by LegsFrame.
constexpr HeroLayerRow kLayers[] = {
    {&HeroLook::BSprite, &THero::Aim,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.BTexR : h.BTexL, f); }},
    {&HeroLook::WSprite, &THero::WFrame,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.WTexR : h.WTexL, f); }},
    {&HeroLook::SSprite, &THero::LegsFrame,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.STexR : h.STexL, f); }},
    {&HeroLook::BShSprite, &THero::Aim,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.BShTexR : h.BShTexL, f); }},
    {&HeroLook::ShSprite, &THero::LegsFrame,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.ShTexR : h.ShTexL, f); }},
    {&HeroLook::LieSprite, &THero::LieFrame,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.LieTexR : h.LieTexL, f); }},
    {&HeroLook::SitSprite, nullptr,
     [](const HeroLook& h, bool r, int32_t) { return r ? h.SitTexR : h.SitTexL; }},
    {&HeroLook::DieSprite, &THero::DieFrame,
     [](const HeroLook& h, bool r, int32_t f) { return Pick(r ? h.DieTexR : h.DieTexL, f); }},
};
// The five parts that make up the standing hero. Lying, sitting and dying are one sprite each, so
// they replace this group as a whole.
constexpr HeroLayer kOnFoot[] = {HeroLayer::B, HeroLayer::W, HeroLayer::S, HeroLayer::BSh,
                                 HeroLayer::Sh};

const HeroLayerRow& RowOf(HeroLayer layer) {
    return kLayers[static_cast<size_t>(layer)];
}

int32_t FrameOf(const THero& h, HeroLayer layer) {
    const HeroLayerRow& row = RowOf(layer);
    return row.frame ? h.*row.frame : 1;
}

Handle Texture(const char* pattern, int n) {
    return iTextureCreate(NumberedName(pattern, n));
}

Handle MakeSprite(Stage& p, TVector2 scale) {
    Handle s = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
    iSpriteScaleSet(s, scale);
    return s;
}

// A part's left and right pictures, frame by frame in the order left n, right n.
template <size_t N>
void LoadPairs(std::array<Handle, N>& left, std::array<Handle, N>& right, const char* leftName,
               const char* rightName) {
    for (size_t f = 1; f < N; ++f) {
        left[f] = Texture(leftName, static_cast<int>(f));
        right[f] = Texture(rightName, static_cast<int>(f));
    }
}
// The same with every left picture first, then every right one.
template <size_t N>
void LoadRuns(std::array<Handle, N>& left, std::array<Handle, N>& right, const char* leftName,
              const char* rightName) {
    for (size_t f = 1; f < N; ++f) left[f] = Texture(leftName, static_cast<int>(f));
    for (size_t f = 1; f < N; ++f) right[f] = Texture(rightName, static_cast<int>(f));
}

// Gives a new part its first picture and records it in Shown, from which PlaceHero later knows
// what to swap out. The part's sprite and textures must exist by now, or a zero handle is swapped
// in and remembered.
void Finish(HeroLook& look, const THero& hero, HeroLayer layer) {
    const Handle s = SpriteOf(look, layer);
    Handle& shown = look.Shown[static_cast<size_t>(layer)];
    shown = ShownTexture(look, hero, layer);
    iSpriteTextureSwap(s, shown);
    iSpriteMipFilterModeSet(s, 0);
    iSpriteTextureModeSet(s, 4);
}

// Makes one sprite per missile of the hero, at the same index, so that an event's index picks the
// missile and its sprite alike. The pictures come from the look, so the missile textures must be
// loaded before the first call.
void MakePool(Stage& p, HeroLook& look, std::vector<Handle>& sprites, HeroMissileKind kind,
              size_t size) {
    const MissileLookRow& row = MissileRows[static_cast<int>(kind)];
    for (size_t i = 0; i < size; ++i) {
        const Handle m = MeshSprite(p, row.meshId);
        iSpriteTextureSet(m, row.texture ? look.*row.texture : look.MissileTexE[1]);
        iSpriteLocationSet(m, TVector2{0, 0});
        iSpriteScaleSet(m, row.scale);
        sprites.push_back(m);
    }
}

FlameLook MakeFlame() {
    FlameLook f;
    f.Particle = iParticleCreate("data/particle_clot.dds", 1000);
    iParticleRenderModeSet(f.Particle, 1);
    // Kept in the look because Burn replaces it each time; the emitter's location set below is
    // likewise only a starting value.
    f.Gravity = TVector3{0, 3, 8};
    iParticleGravitySet(f.Particle, f.Gravity);
    iParticleAirResistanceSet(f.Particle, 0);
    iParticleColorSet(f.Particle, TVector3{1, 0.5f, 0}, TVector3{1, 0, 0});
    iParticleLifeTimeSet(f.Particle, 0.3f);
    f.Emitter = iParticleEmitterCreate(f.Particle);
    iParticleEmitterLocationSet(f.Emitter, TVector3{0, -3, 0});
    iParticleEmitterDirectionSet(f.Emitter, TVector3{-1, -1, -1}, TVector3{1, 1, 1});
    iParticleEmitterSpeedSet(f.Emitter, 1.0f, 1.1f);
    iParticleEmitterScaleSet(f.Emitter, TVector2{0.8f, 0.8f}, TVector2{2.5f, 2.5f});
    iParticleRenderModeSet(f.Particle, 1);
    iParticleShow(f.Particle);
    iParticleEnvMapCasterAdd(f.Particle);
    return f;
}

TVector2 At(long double x, long double y) {
    return TVector2{static_cast<float>(x), static_cast<float>(y)};
}

// Every part placed, as the hero's PlaceLayers said: the layers bsh and sh belong to the
// ground under the hero (base), while b, w and s follow its centre.
void Place(const HeroLook& h, const WorldEvent& e) {
    // The event carries the centre in x and y and the height of the ground in z. The sitting
    // sprite is not moved here, since Pose places it as it is shown.
    const long double X = e.x, Y = e.y, base = e.z;
    // With X at 10 the legs' lower part sits at 9.8 facing right and at 10.2 facing left.
    const long double side = e.i ? 1 : -1; // offsets mirror with the facing
    iSpriteLocationSet(h.ShSprite, At(X - 0.2L * side, base - 1));
    iSpriteLocationSet(h.BShSprite, At(X - 0.3L * side, base - 0.75L));
    iSpriteLocationSet(h.BSprite, At(X, Y + 1.1L));
    iSpriteLocationSet(h.WSprite, At(X + 0.48L * side, Y + 0.5L));
    iSpriteLocationSet(h.SSprite, At(X - 0.1L * side, Y - 1));
    iSpriteLocationSet(h.LieSprite, At(X, Y));
    iSpriteLocationSet(h.DieSprite, At(X - 1 * side, Y));
    iSpriteLocationSet(h.ArmorSprite, At(X, Y));
}

// The upper body moves a tenth along the last shot's direction: back, or forward to undo it.
void Recoil(const HeroLook& h, long double phi, bool back) {
    // The move is relative to where the sprites are now. With phi 0 a part at x 5 goes to 4.9 and
    // comes back to 5, so the undo must use the same angle, and it only fits if the parts were not
    // placed anew in between.
    const long double d = back ? -0.1L : 0.1L;
    for (Handle sprite : {h.BShSprite, h.BSprite, h.WSprite}) {
        const TVector2 at = iSpriteLocation(sprite);
        iSpriteLocationSet(sprite, TVector2{static_cast<float>(at.x + std::cos(phi) * d),
                                            static_cast<float>(at.y + std::sin(phi) * d)});
    }
}

void ShowOnFoot(const HeroLook& h, bool shown) {
    for (HeroLayer l : kOnFoot) (shown ? iSpriteShow : iSpriteHide)(SpriteOf(h, l));
}

// Each code touches its own sprites alone, so changing pose takes two events, for example
// kOnFootHidden and kLieShown. Dying is the exception: it clears the other poses itself. The armor
// is apart from the poses and stays up until kArmorHidden.
void Pose(const HeroLook& h, const WorldEvent& e) {
    switch (e.i) {
    case kOnFootShown:
    case kOnFootHidden:
        ShowOnFoot(h, e.i == kOnFootShown);
        break;
    case kLieShown:
        iSpriteShow(h.LieSprite);
        break;
    case kLieHidden:
        iSpriteHide(h.LieSprite);
        break;
    case kSitShown:
        // Neither Place nor PlaceHero moves this sprite, so it stays at this spot until it is
        // shown again.
        iSpriteLocationSet(h.SitSprite, At(e.x, e.y));
        iSpriteShow(h.SitSprite);
        break;
    case kSitHidden:
        iSpriteHide(h.SitSprite);
        break;
    case kDieShown:
        ShowOnFoot(h, false);
        iSpriteHide(h.LieSprite);
        iSpriteHide(h.SitSprite);
        iSpriteShow(h.DieSprite);
        break;
    case kArmorShown:
        iSpriteShow(h.ArmorSprite);
        break;
    case kArmorHidden:
        iSpriteHide(h.ArmorSprite);
        break;
    default:
        break;
    }
}

// Keeps the index inside the six-entry angle tables; an aim outside 1..5 is treated as 1, which is
// level.
int32_t ValidAim(int32_t aim) {
    return aim >= 1 && aim <= 5 ? aim : 1;
}

// Turns and places one of the two flash sprites and leaves it up; RecoilEnded hides both,
// whichever was used.
void MuzzleFlash(const HeroLook& h, const THero& H, const WorldEvent& e) {
    const Handle flash = e.i == kLaserFlash ? h.SplashCSprite : h.SplashABESprite;
    const int32_t aim = ValidAim(H.Aim);
    float degrees = H.FacingRight ? FlashDegreesRight[aim] : FlashDegreesLeft[aim];
    // A lying hero's flash is level whatever the aim counter says.
    if (H.Lying) degrees = H.FacingRight ? 0.0f : 180.0f;
    const MuzzleSpot at = MuzzleSpotOf(H, FlashMuzzle, e.x);
    iSpriteOrientationSet(flash, degrees);
    iSpriteLocationSet(flash, At(at.x, at.y));
    iSpriteShow(flash);
}

float Degrees(long double radians) {
    return static_cast<float>(radians * 180 / Pi);
}

// A kind outside 0..4 falls back to A's pool. The assertion catches a change in the number of S,
// but not other kinds trading places.
std::vector<Handle>& PoolOf(HeroLook& h, int kind) {
    static_assert(static_cast<int>(HeroMissileKind::S) == 4);
    std::vector<Handle>* pools[] = {&h.MissilesA, &h.MissilesB, &h.MissilesC, &h.MissilesE,
                                    &h.MissilesS};
    return *pools[kind >= 0 && kind <= 4 ? kind : 0];
}

// The hero's own pools, which must be listed in the same order as the sprites' above, or missiles
// would move the sprites of another kind.
const std::vector<std::unique_ptr<TMissile>>& PoolOf(const THero& H, int kind) {
    const std::vector<std::unique_ptr<TMissile>>* pools[] = {
        &H.MissilesA, &H.MissilesB, &H.MissilesC, &H.MissilesE, &H.MissilesS};
    return *pools[kind >= 0 && kind <= 4 ? kind : 0];
}

// A missile off: shown where it starts; the laser and E turned to the shot, the ball with
// the picture of its size.
void Shot(HeroLook& h, const THero& H, const WorldEvent& e) {
    const auto& pool = PoolOf(H, e.i);
    auto& sprites = PoolOf(h, e.i);
    // Both sizes are checked, because the sprites were counted when the look was made and the
    // hero's pool is read now.
    if (e.j < 0 || static_cast<size_t>(e.j) >= pool.size() ||
        static_cast<size_t>(e.j) >= sprites.size())
        return;
    const TMissile& m = *pool[e.j];
    const Handle s = sprites[e.j];
    const auto kind = static_cast<HeroMissileKind>(e.i);
    if (kind == HeroMissileKind::S) {
        // The picture number is the half-width in steps of 0.44: 1.32 gives 3 and so the third
        // picture. Results outside 1..5 use the first. It is set at each shot because a pool
        // sprite is reused for balls of different sizes.
        const long step = std::lround(m.MissileHalfWidth / 0.44L);
        iSpriteTextureSet(s, h.MissileTexS[step >= 1 && step <= 5 ? step : 1]);
    }
    iSpriteLocationSet(s, At(m.MissileX, m.MissileY));
    iSpriteShow(s);
    // The other kinds are not turned. The angle is in radians and the engine is given degrees.
    if (kind == HeroMissileKind::C || kind == HeroMissileKind::E)
        iSpriteOrientationSet(s, Degrees(m.MissileAngle));
}

// One element of the flame burns: its particles go out along it from the hero as it stood.
void Burn(HeroLook& h, const THero& H, const WorldEvent& e) {
    if (e.j < 0 || static_cast<size_t>(e.j) >= H.Flames.size() ||
        static_cast<size_t>(e.j) >= h.Flames.size())
        return;
    const TFlameThrowlerMissile& f = H.Flames[e.j];
    FlameLook& look = h.Flames[e.j];
    const long double X = e.x, Y = e.y;
    // The start lies on an ellipse around the hero, 2.5 across and 1.8 up, pushed out by the
    // element's Reach. With angle 0, Reach 5.5, X 10 and e.i 0 the x is (8 + 10) * 0.34375 =
    // 6.1875 in particle space.
    const long double ca = std::cos(f.FlameAngle), sa = std::sin(f.FlameAngle);
    iParticleEmitterLocationSet(
        look.Emitter,
        TVector3{static_cast<float>((ca * (f.Reach + 2.5L) + e.i / 10.0L + X) * ParticleScale),
                 static_cast<float>((sa * (f.Reach + 1.8L) + Y + 0.35L) * ParticleScale), 0});
    look.Gravity = TVector3{static_cast<float>((ca * 15 + X) * 4.4L / 16),
                            static_cast<float>((sa * 5 + Y) * ParticleScale + 0.7L), 8};
    iParticleGravitySet(look.Particle, look.Gravity);
    iParticleEmitterEmit(look.Emitter, 10, 1);
}

// Destroying, hiding and setting priorities go through this list, so a sprite added to HeroLook
// has to be added here too. Flames are particle systems, not sprites, and are not visited.
template <class F> void ForEachSprite(HeroLook& h, F f) {
    for (auto* pool : {&h.MissilesA, &h.MissilesB, &h.MissilesC, &h.MissilesE, &h.MissilesS})
        for (Handle m : *pool) f(m);
    f(h.SplashABESprite);
    f(h.SplashCSprite);
    for (Handle s : {h.BSprite, h.WSprite, h.SSprite, h.BShSprite, h.ShSprite, h.LieSprite,
                     h.SitSprite, h.DieSprite, h.ArmorSprite})
        f(s);
}

} // namespace

Handle SpriteOf(const HeroLook& look, HeroLayer layer) {
    return look.*RowOf(layer).sprite;
}

// Gives 0 for a frame the part does not have. The sitting part ignores the frame, having one
// picture for each facing.
Handle TextureOf(const HeroLook& look, HeroLayer layer, bool right, int32_t frame) {
    return RowOf(layer).texture(look, right, frame);
}

Handle ShownTexture(const HeroLook& look, const THero& hero, HeroLayer layer) {
    return TextureOf(look, layer, hero.FacingRight != 0, FrameOf(hero, layer));
}

// The order of creation is also the drawing order at equal priority, so moving a block changes
// what covers what: flashes and the pools of C, E and S come before the body, those of A and B
// after it. Within a block the sprite and its textures come first and Finish last.
HeroLook MakeHeroLook(Stage& p, const THero& H) {
    HeroLook h;
    h.Serial = H.Serial;
    h.MissileTexA = iTextureCreate("data/hmA.png");
    h.MissileTexB = iTextureCreate("data/hmB.png");
    h.MissileTexC = iTextureCreate("data/hmC.png");
    for (int i = 1; i <= 2; ++i) h.MissileTexE[i] = Texture("data/hmE%d.png", i);
    for (int i = 1; i <= 5; ++i) h.MissileTexS[i] = Texture("data/hmS%d.png", i);
    h.SplashABETex = iTextureCreate("data/SplashABE.png");
    h.SplashCTex = iTextureCreate("data/SplashC.png");

    h.SplashABESprite = MakeSprite(p, {1.9f, 1.175f});
    iSpriteTextureSet(h.SplashABESprite, h.SplashABETex);
    h.SplashCSprite = MakeSprite(p, {1.675f, 1.075f});
    iSpriteTextureSet(h.SplashCSprite, h.SplashCTex);

    MakePool(p, h, h.MissilesC, HeroMissileKind::C, H.MissilesC.size());
    // Each element has a particle system of its own, because Burn sets gravity per system and the
    // elements burn at different angles.
    for (size_t j = 0; j < H.Flames.size(); ++j) h.Flames.push_back(MakeFlame());
    MakePool(p, h, h.MissilesE, HeroMissileKind::E, H.MissilesE.size());
    MakePool(p, h, h.MissilesS, HeroMissileKind::S, H.MissilesS.size());

    h.LieSprite = MakeSprite(p, {5, 2.5f});
    h.LieTexL[1] = iTextureCreate("data/hll1.png");
    h.LieTexR[1] = iTextureCreate("data/hlr1.png");
    // The second frame's names follow another pattern than the first's, so the numbered loaders do
    // not fit and the four pictures are loaded one by one.
    h.LieTexL[2] = iTextureCreate("data/hsll1.png");
    h.LieTexR[2] = iTextureCreate("data/hslr1.png");
    Finish(h, H, HeroLayer::Lie);

    h.SitSprite = MakeSprite(p, {2.5f, 2.5f});
    h.SitTexL = iTextureCreate("data/hsitl.png");
    h.SitTexR = iTextureCreate("data/hsitr.png");
    Finish(h, H, HeroLayer::Sit);

    h.BShSprite = MakeSprite(p, {2, 2});
    LoadPairs(h.BShTexL, h.BShTexR, "data/hbshl%d.png", "data/hbshr%d.png");
    Finish(h, H, HeroLayer::BSh);

    h.ShSprite = MakeSprite(p, {3, 1.75f});
    LoadRuns(h.ShTexL, h.ShTexR, "data/hshl%d.png", "data/hshr%d.png");
    Finish(h, H, HeroLayer::Sh);

    h.SSprite = MakeSprite(p, {3, 1.75f});
    LoadRuns(h.STexL, h.STexR, "data/hsl%d.png", "data/hsr%d.png");
    Finish(h, H, HeroLayer::S);

    h.WSprite = MakeSprite(p, {2.5f, 3.75f});
    LoadRuns(h.WTexL, h.WTexR, "data/hwl%d.png", "data/hwr%d.png");
    Finish(h, H, HeroLayer::W);

    h.DieSprite = MakeSprite(p, {4.625f, 3.45f});
    LoadRuns(h.DieTexL, h.DieTexR, "data/hdl%d.png", "data/hdr%d.png");
    Finish(h, H, HeroLayer::Die);

    h.BSprite = MakeSprite(p, {1.5f, 1.5f});
    LoadPairs(h.BTexL, h.BTexR, "data/hbl%d.png", "data/hbr%d.png");
    Finish(h, H, HeroLayer::B);

    // Made after every part and pose, so the glow is drawn over the hero at equal priority.
    h.ArmorTexture = iTextureCreate("data/armor.png");
    h.ArmorSprite = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
    iSpriteTextureSet(h.ArmorSprite, h.ArmorTexture);
    iSpriteScaleSet(h.ArmorSprite, {4.4f, 4.3f});

    MakePool(p, h, h.MissilesA, HeroMissileKind::A, H.MissilesA.size());
    MakePool(p, h, h.MissilesB, HeroMissileKind::B, H.MissilesB.size());
    return h;
}

void DropHeroLook(HeroLook& h) {
    ForEachSprite(h, iSpriteDestroy);
    for (const FlameLook& f : h.Flames) {
        iParticleEmitterDestroy(f.Emitter);
        iParticleDestroy(f.Particle);
    }
    // The tables are destroyed in groups because a braced list needs one pointer type, so only
    // arrays of equal length can share a loop.
    for (auto* table : {&h.BTexL, &h.BTexR, &h.WTexL, &h.WTexR, &h.BShTexL, &h.BShTexR})
        for (Handle t : *table) iTextureDestroy(t);
    for (auto* table : {&h.STexL, &h.STexR, &h.ShTexL, &h.ShTexR})
        for (Handle t : *table) iTextureDestroy(t);
    for (Handle t : h.LieTexL) iTextureDestroy(t);
    for (Handle t : h.LieTexR) iTextureDestroy(t);
    for (Handle t : h.DieTexL) iTextureDestroy(t);
    for (Handle t : h.DieTexR) iTextureDestroy(t);
    for (Handle t : h.MissileTexE) iTextureDestroy(t);
    for (Handle t : h.MissileTexS) iTextureDestroy(t);
    for (Handle t : {h.SitTexL, h.SitTexR, h.MissileTexA, h.MissileTexB, h.MissileTexC,
                     h.SplashABETex, h.SplashCTex, h.ArmorTexture})
        iTextureDestroy(t);
    // Puts the serial back to 0, which FollowHero reads as having no look, so the handles just
    // destroyed are not used or dropped a second time.
    h = HeroLook{};
}

// Covers four cases: the same hero keeps its look, a new one replaces the old look, a hero that
// went takes its look along, and with neither hero nor look nothing happens. Serial 0 stands for
// no look, so a hero's serial must not be 0.
void FollowHero(Stage& p) {
    HeroLook& look = p.View.Hero;
    const THero* hero = p.Game.Hero.get();
    if (hero && look.Serial == hero->Serial) return;
    if (look.Serial) DropHeroLook(look);
    if (hero) look = MakeHeroLook(p, *hero);
}

// Updates pictures and missiles only; the body's position comes from the HeroPlaced event.
void PlaceHero(Stage& p) {
    if (!p.Game.Hero) return;
    const THero& H = *p.Game.Hero;
    HeroLook& h = p.View.Hero;
    for (size_t l = 0; l < h.Shown.size(); ++l) {
        const auto layer = static_cast<HeroLayer>(l);
        const Handle wanted = ShownTexture(h, H, layer);
        // Swapping only on a change matters: the old picture is swapped out and the new one in,
        // and Shown must follow, or the next change would swap out the wrong one.
        if (wanted == h.Shown[l]) continue;
        iSpriteTextureSwap(SpriteOf(h, layer), h.Shown[l]);
        iSpriteTextureSwap(SpriteOf(h, layer), wanted);
        h.Shown[l] = wanted;
    }
    for (int kind = 0; kind <= 4; ++kind) {
        const auto& pool = PoolOf(H, kind);
        const auto& sprites = PoolOf(h, kind);
        // Sprites of free missiles are hidden here; they come back only when Shot shows them at
        // the next firing.
        for (size_t i = 0; i < pool.size() && i < sprites.size(); ++i) {
            const TMissile& m = *pool[i];
            if (m.MissileFree)
                iSpriteHide(sprites[i]);
            else
                iSpriteLocationSet(sprites[i], At(m.MissileX, m.MissileY));
            // E turns between its two pictures as it flies.
            if (kind == static_cast<int>(HeroMissileKind::E))
                iSpriteTextureSet(
                    sprites[i],
                    h.MissileTexE[static_cast<const THeroMissile&>(m).EFrame == 2 ? 2 : 1]);
        }
    }
}

// Brings back the standing parts alone; for a hero in another pose it shows nothing.
void ShowHero(Stage& p) {
    if (p.Game.Hero && p.Game.Hero->OnFoot()) ShowOnFoot(p.View.Hero, true);
}

void HideHero(Stage& p) {
    ForEachSprite(p.View.Hero, iSpriteHide);
}

void SetHeroPriorities(Stage& p, int priority) {
    ForEachSprite(p.View.Hero, [priority](Handle s) { iSpritePrioritySet(s, priority); });
}

void ShowRestoredHero(Stage& p) {
    if (!p.Game.Hero) return;
    const THero& H = *p.Game.Hero;
    const HeroLook& h = p.View.Hero;
    // The order decides when several flags are set: dying comes before crouching and crouching
    // before lying. Nothing is hidden here, so this suits a look that has no pose showing yet.
    if (H.Dying)
        iSpriteShow(h.DieSprite);
    else if (H.JumpCrouch || H.LandCrouch)
        iSpriteShow(h.SitSprite);
    else if (H.Lying)
        iSpriteShow(h.LieSprite);
    else
        ShowOnFoot(h, true);
    if (p.Game.GetArmor() != 0) iSpriteShow(h.ArmorSprite);
}

bool ShowHeroEvent(Stage& p, const WorldEvent& e) {
    switch (e.what) {
    case Event::HeroPlaced:
    case Event::HeroPose:
    case Event::HeroShot:
    case Event::MuzzleFlash:
    case Event::RecoilBack:
    case Event::RecoilEnded:
    case Event::FlameBurnt:
    case Event::HeroHit:
        break;
    default:
        return false;
    }
    // With no hero the event still counts as handled, as there is nothing to draw it on.
    if (!p.Game.Hero) return true;
    const THero& H = *p.Game.Hero;
    HeroLook& h = p.View.Hero;
    switch (e.what) {
    case Event::HeroPlaced:
        Place(h, e);
        break;
    case Event::HeroPose:
        Pose(h, e);
        break;
    case Event::HeroShot:
        Shot(h, H, e);
        break;
    case Event::MuzzleFlash:
        MuzzleFlash(h, H, e);
        break;
    case Event::RecoilBack:
        // For the recoil events x holds the shot's angle, not a position.
        Recoil(h, e.x, true);
        break;
    case Event::RecoilEnded:
        iSpriteHide(h.SplashABESprite);
        iSpriteHide(h.SplashCSprite);
        // Both flashes end in any case, but the body is moved forward again only when e.j is 0;
        // otherwise the parts stay where they are.
        if (e.j == 0) Recoil(h, e.x, false);
        break;
    case Event::FlameBurnt:
        Burn(h, H, e);
        break;
    default: // the hero was hit: every part flashes red
        for (Handle s : {h.BSprite, h.WSprite, h.SSprite, h.BShSprite, h.ShSprite, h.LieSprite,
                         h.SitSprite, h.DieSprite, h.ArmorSprite})
            iSpriteFlash(s, 1, 0.2f, 0.15f, kHeroFlashMs);
        return false; // the view shakes too (view/effects.cpp)
    }
    return true;
}
