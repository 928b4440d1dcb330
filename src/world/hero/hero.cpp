#include "world/hero/hero.h"

#include "core/asset_names.h"
#include "world/hero/hero_missiles.h"
#include "world/world.h"

#include <numbers>

namespace {

Handle Texture(const char* pattern, int n) {
    return iTextureCreate(NumberedName(pattern, n));
}

Handle MakeSprite(World& P, TVector2 scale) {
    Handle s = iSpriteCreate("data/sprite.x", P.Assets.MainCamera);
    iSpriteScaleSet(s, scale);
    return s;
}

// A layer's left and right pictures, frame by frame in the order left n, right n.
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

void Finish(THero& H, HeroLayer layer) {
    const Handle s = H.SpriteOf(layer);
    iSpriteTextureSwap(s, H.ShownTexture(layer));
    iSpriteMipFilterModeSet(s, 0);
    iSpriteTextureModeSet(s, 4);
}

void BuildPool(World& P, std::vector<std::unique_ptr<TMissile>>& pool, HeroMissileKind kind,
               int size) {
    pool.clear();
    for (int i = 0; i < size; ++i) {
        auto m = std::make_unique<THeroMissile>(P, kind);
        m->Build();
        m->MissileFree = 1;
        pool.push_back(std::move(m));
    }
}

TVector2 At(long double x, long double y) {
    return TVector2{static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

void THero::BuildHero() {
    FacingRight = 1;
    ScrollDistance = 0;
    LineOffset = 0;
    X = 0;
    Y = -8;
    HalfHeight = 1.9L;
    HalfWidth = 1.5L;
    LegsFrame = Aim = WFrame = LieFrame = 1;
    SupportLift = 0;
    JumpHoldTick = 0;
    StandCooldown = 5;
    Lying = Falling = Walking = Rising = Crawling = JumpCrouch = LandCrouch = CrawlReady = 0;

    MissileTexA = iTextureCreate("data/hmA.png");
    MissileTexB = iTextureCreate("data/hmB.png");
    MissileTexC = iTextureCreate("data/hmC.png");
    for (int i = 1; i <= 2; ++i) MissileTexE[i] = Texture("data/hmE%d.png", i);
    for (int i = 1; i <= 5; ++i) MissileTexS[i] = Texture("data/hmS%d.png", i);
    SplashABETex = iTextureCreate("data/SplashABE.png");
    SplashCTex = iTextureCreate("data/SplashC.png");

    SplashABESprite = MakeSprite(P, {1.9f, 1.175f});
    iSpriteTextureSet(SplashABESprite, SplashABETex);
    SplashCSprite = MakeSprite(P, {1.675f, 1.075f});
    iSpriteTextureSet(SplashCSprite, SplashCTex);

    BuildPool(P, MissilesC, HeroMissileKind::C, 15);
    Flames.assign(15, TFlameThrowlerMissile{});
    for (int j = 0; j < 15; ++j) {
        Flames[j].Build();
        Flames[j].Reach = j * 0.5L;
        Flames[j].TurnRate = (std::numbers::pi_v<long double> / 50) / (j / 15.0L + 1);
    }
    BuildPool(P, MissilesE, HeroMissileKind::E, 15);
    BuildPool(P, MissilesS, HeroMissileKind::S, 5);

    LieSprite = MakeSprite(P, {5, 2.5f});
    LieTexL[1] = iTextureCreate("data/hll1.png");
    LieTexR[1] = iTextureCreate("data/hlr1.png");
    LieTexL[2] = iTextureCreate("data/hsll1.png");
    LieTexR[2] = iTextureCreate("data/hslr1.png");
    Finish(*this, HeroLayer::Lie);

    SitSprite = MakeSprite(P, {2.5f, 2.5f});
    SitTexL = iTextureCreate("data/hsitl.png");
    SitTexR = iTextureCreate("data/hsitr.png");
    Finish(*this, HeroLayer::Sit);

    BShSprite = MakeSprite(P, {2, 2});
    LoadPairs(BShTexL, BShTexR, "data/hbshl%d.png", "data/hbshr%d.png");
    Finish(*this, HeroLayer::BSh);

    ShSprite = MakeSprite(P, {3, 1.75f});
    LoadRuns(ShTexL, ShTexR, "data/hshl%d.png", "data/hshr%d.png");
    Finish(*this, HeroLayer::Sh);

    SSprite = MakeSprite(P, {3, 1.75f});
    LoadRuns(STexL, STexR, "data/hsl%d.png", "data/hsr%d.png");
    Finish(*this, HeroLayer::S);

    WSprite = MakeSprite(P, {2.5f, 3.75f});
    LoadRuns(WTexL, WTexR, "data/hwl%d.png", "data/hwr%d.png");
    Finish(*this, HeroLayer::W);

    DieSprite = MakeSprite(P, {4.625f, 3.45f});
    LoadRuns(DieTexL, DieTexR, "data/hdl%d.png", "data/hdr%d.png");
    DieFrame = 1;
    Finish(*this, HeroLayer::Die);

    BSprite = MakeSprite(P, {1.5f, 1.5f});
    LoadPairs(BTexL, BTexR, "data/hbl%d.png", "data/hbr%d.png");
    Finish(*this, HeroLayer::B);

    // Made after every layer and pose, so the glow is drawn over the hero at equal priority.
    const Handle armorTexture = iTextureCreate("data/armor.png");
    ArmorSprite = iSpriteCreate("data/sprite.x", P.Assets.MainCamera);
    iSpriteTextureSet(ArmorSprite, armorTexture);
    iSpriteScaleSet(ArmorSprite, {4.4f, 4.3f});
    P.Game.SetArmor(0);

    BuildPool(P, MissilesA, HeroMissileKind::A, 15);
    BuildPool(P, MissilesB, HeroMissileKind::B, 45);

    PlaceLayers();
}

// The layers bsh and sh belong to the ground under the hero: they keep to the support's
// height and rise a tenth per jump step, while b, w and s follow the hero's centre.
void THero::PlaceLayers() {
    const long double base = GroundY + SupportLift + JumpStep / 10.0L;
    const long double side = FacingRight ? 1 : -1; // offsets mirror with the facing
    iSpriteLocationSet(ShSprite, At(X - 0.2L * side, base - 1));
    iSpriteLocationSet(BShSprite, At(X - 0.3L * side, base - 0.75L));
    iSpriteLocationSet(BSprite, At(X, Y + 1.1L));
    iSpriteLocationSet(WSprite, At(X + 0.48L * side, Y + 0.5L));
    iSpriteLocationSet(SSprite, At(X - 0.1L * side, Y - 1));
    iSpriteLocationSet(LieSprite, At(X, Y));
    iSpriteLocationSet(DieSprite, At(X - 1 * side, Y));
    iSpriteLocationSet(ArmorSprite, At(X, Y));
}

void THero::SetAim(int32_t a) {
    if (a == Aim) return;
    Retexture({HeroLayer::B, HeroLayer::BSh, HeroLayer::W}, [&] { Aim = WFrame = a; });
}

namespace {

template <size_t N> Handle Pick(const std::array<Handle, N>& table, int32_t frame) {
    return frame >= 1 && static_cast<size_t>(frame) < N ? table[frame] : 0;
}

// One row per layer, in the order of HeroLayer: its sprite, the counter that holds its
// frame (none: always frame 1), and its texture of a facing and frame.
struct HeroLayerRow {
    Handle THero::*sprite;
    int32_t THero::*frame;
    Handle (*texture)(const THero& h, bool right, int32_t frame);
};

constexpr HeroLayerRow kLayers[] = {
    {&THero::BSprite, &THero::Aim,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.BTexR : h.BTexL, f); }},
    {&THero::WSprite, &THero::WFrame,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.WTexR : h.WTexL, f); }},
    {&THero::SSprite, &THero::LegsFrame,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.STexR : h.STexL, f); }},
    {&THero::BShSprite, &THero::Aim,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.BShTexR : h.BShTexL, f); }},
    {&THero::ShSprite, &THero::LegsFrame,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.ShTexR : h.ShTexL, f); }},
    {&THero::LieSprite, &THero::LieFrame,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.LieTexR : h.LieTexL, f); }},
    {&THero::SitSprite, nullptr,
     [](const THero& h, bool r, int32_t) { return r ? h.SitTexR : h.SitTexL; }},
    {&THero::DieSprite, &THero::DieFrame,
     [](const THero& h, bool r, int32_t f) { return Pick(r ? h.DieTexR : h.DieTexL, f); }},
};

const HeroLayerRow& RowOf(HeroLayer layer) {
    return kLayers[static_cast<size_t>(layer)];
}

} // namespace

Handle THero::SpriteOf(HeroLayer layer) const {
    return this->*RowOf(layer).sprite;
}

int32_t THero::FrameOf(HeroLayer layer) const {
    const HeroLayerRow& row = RowOf(layer);
    return row.frame ? this->*row.frame : 1;
}

Handle THero::TextureOf(HeroLayer layer, bool right, int32_t frame) const {
    return RowOf(layer).texture(*this, right, frame);
}

Handle THero::ShownTexture(HeroLayer layer) const {
    return TextureOf(layer, FacingRight != 0, FrameOf(layer));
}

void THero::ShowOnFoot() {
    for (Handle s : {BSprite, WSprite, SSprite, BShSprite, ShSprite}) iSpriteShow(s);
}

void THero::HideOnFoot() {
    for (Handle s : {BSprite, WSprite, SSprite, BShSprite, ShSprite}) iSpriteHide(s);
}

void THero::StartWalk(uint8_t d) {
    if (d != FacingRight) {
        Face(d, [&] { LegsFrame = 1; });
        JumpHoldTick = 0;
        PlaceLayers();
    }
    Walking = 1;
    // At the end of a landing: legs to frame 1 and standing, not walking.
    if (Falling) {
        Retexture({HeroLayer::S, HeroLayer::Sh}, [&] { LegsFrame = 1; });
        Walking = 0;
    }
}

void THero::StandUp() {
    ShowOnFoot();
    iSpriteHide(LieSprite);
    EndCrawl();
    Lying = 0;
    Y += 1.5L;
    PlaceLayers();
    StandCooldown -= 1;
    HalfHeight = 1.9L;
    HalfWidth = 1.5L;
    CrawlReady = 1;
}

void THero::EndCrawl() {
    Retexture({HeroLayer::Lie}, [&] { LieFrame = 1; });
    CrawlFrames = 0;
    Crawling = 0;
    CrawlReady = 0;
    PlaceLayers();
}

void THero::ResetMotion() {
    Retexture({HeroLayer::S, HeroLayer::Sh, HeroLayer::Lie}, [&] { LegsFrame = LieFrame = 1; });
    Walking = Dying = Crawling = Falling = Rising = Lying = 0;
    CrawlReady = JumpCrouch = LandCrouch = 0;
    JumpStep = 0;
    CrawlFrames = 0;
    StandCooldown = 5;
    JumpHoldTick = 0;
    SupportLift = 0;
    iSpriteHide(SitSprite);
    PlaceLayers();
}

void THero::StartAfresh() {
    FreeMissiles();
    ForEachMissile([](TMissile& m) {
        m.MissileX = m.MissileY = m.MissileAngle = 0;
        m.MissileAge = 0;
    });
    PoseTick = DieTick = FireTick = JumpHoldTick = ChargeTick = 0;
    Charge = 0;
    RecoilAim = 0;
    for (auto& f : Flames) {
        f.FlameAngle = 0;
        f.FlameX = f.FlameY = 0;
    }
}

void THero::FreeMissiles() {
    ForEachMissile([](TMissile& m) {
        m.MissileFree = 1;
        iSpriteHide(m.MissileSprite);
    });
}
