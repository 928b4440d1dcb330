#include "world/actors/props.h"

#include "world/world.h"

#include <iterator>

namespace {

struct SpritePropRow {
    PropKind kind;
    const char* texture;
    Handle TGame::*slot; // the texture shared by every prop of the kind
    TVector2 scale;
    long double halfWidth, halfHeight;
    long double dx, dy; // where the picture sits relative to the box centre
};

constexpr SpritePropRow SpritePropRows[] = {
    {PropKind::Box, "data/box.png", &TGame::BoxTexture, {6.4f, 6.4f}, 1.5L, 1.2L, 0, -0.2L},
    {PropKind::BlackCar,
     "data/BlackCar.png",
     &TGame::BlackCarTexture,
     {9.075f, 3.2f},
     5.0L,
     1.0L,
     0,
     0},
    {PropKind::YellowCar,
     "data/YellowCar.png",
     &TGame::YellowCarTexture,
     {5.775f, 3.5f},
     2.0L,
     0.5L,
     1.0L,
     0},
    {PropKind::Truck,
     "data/Truck.png",
     &TGame::TruckTexture,
     {13.025f, 5.9f},
     3.0L,
     3.4L,
     3.0L,
     1.6L},
    {PropKind::LowBeam,
     "data/LowBeam.png",
     &TGame::LowBeamTexture,
     {22.5f, 5.25f},
     15.0L,
     0.5L,
     0,
     -3.0L},
};

const SpritePropRow& RowOf(PropKind kind) {
    for (const auto& row : SpritePropRows)
        if (row.kind == kind) return row;
    return SpritePropRows[0];
}

} // namespace

void TSpriteProp::Build() {
    const SpritePropRow& row = RowOf(kind_);
    Sprite = iSpriteCreate("data/sprite.x", P.Assets.MainCamera);
    Handle& texture = P.Game.*row.slot;
    if (texture == 0) texture = iTextureCreate(row.texture);
    iSpriteTextureSet(Sprite, texture);
    iSpritePrioritySet(Sprite, 2);
    X = 0;
    Y = 0;
    iSpriteScaleSet(Sprite, row.scale);
    HalfWidth = row.halfWidth;
    HalfHeight = row.halfHeight;
}

TSpriteProp::~TSpriteProp() {
    iSpriteDestroy(Sprite);
}

void TSpriteProp::Show() {
    iSpriteShow(Sprite);
}
void TSpriteProp::Hide() {
    iSpriteHide(Sprite);
}

void TSpriteProp::Place() {
    const SpritePropRow& row = RowOf(kind_);
    iSpriteLocationSet(Sprite,
                       TVector2{static_cast<float>(X + row.dx), static_cast<float>(Y + row.dy)});
}

void TVagonRectangle::Build() {
    X = 0;
    Y = 0;
    HalfHeight = 5.6L;
    HalfWidth = 26.0L;
}

void TFire::Build() {
    Particle = iParticleCreate(ParticleTexture(), 1000);
    iParticleRenderModeSet(Particle, 1);
    Gravity = TVector3{0, 3.0f, 8.0f};
    iParticleGravitySet(Particle, Gravity);
    iParticleAirResistanceSet(Particle, 0);
    iParticleColorSet(Particle, TVector3{1.0f, 0.5f, 0.0f}, TVector3{1.0f, 0.0f, 0.0f});
    iParticleLifeTimeSet(Particle, 2.0f);
    Emitter = iParticleEmitterCreate(Particle);
    iParticleEmitterLocationSet(Emitter, TVector3{0, -3.0f, 0});
    iParticleEmitterDirectionSet(Emitter, TVector3{0, 0, 0}, TVector3{0, 0, 0});
    iParticleEmitterSpeedSet(Emitter, 1.0f, 1.0f);
    iParticleEmitterScaleSet(Emitter, TVector2{1.0f, 2.0f}, TVector2{2.0f, 4.0f});
    iParticleRenderModeSet(Particle, 1);
    FirstPlace = 1;
    HalfWidth = 2.3L;
    HalfHeight = 1.6L;
}

TFire::~TFire() {
    iParticleEmitterDestroy(Emitter);
    iParticleDestroy(Particle);
}

void TFire::Show() {
    iParticleShow(Particle);
}
void TFire::Hide() {
    iParticleHide(Particle);
}

// World positions map into the particle space by 5.5 / 16 (see the camera); the gravity
// uses 4.4 / 16 so the flames lean toward the middle of the view.
void TFire::Place() {
    Gravity.x = static_cast<float>(X * 4.4L / 16);
    Gravity.y = static_cast<float>(Y * 4.4L / 16 + 0.5L);
    iParticleGravitySet(Particle, Gravity);
    if (FirstPlace) {
        iParticleEmitterLocationSet(Emitter, TVector3{static_cast<float>(X * 5.5L / 16),
                                                      static_cast<float>(Y * 5.5L / 16), 0});
        FirstPlace = 0;
    }
}

void TFire::Emit() {
    iParticleEmitterEmit(Emitter, 10.0f, 1.0f);
}

namespace {
template <class T> std::unique_ptr<TFirstPlaneThing> Make(World& P) {
    return std::make_unique<T>(P);
}
} // namespace

std::unique_ptr<TFirstPlaneThing> MakeProp(World& P, PropKind kind) {
    // Indexed by the class code; entry 0 is unused.
    using Factory = std::unique_ptr<TFirstPlaneThing> (*)(World&);
    static constexpr Factory kFactories[] = {
        nullptr,          Make<TBox>,     Make<TBlackCar>,       Make<TYellowCar>,
        Make<TTruck>,     Make<TLowBeam>, Make<TVagonRectangle>, Make<TWindowFire>,
        Make<TRoundFire>,
    };
    const auto code = static_cast<size_t>(kind);
    return code >= 1 && code < std::size(kFactories) ? kFactories[code](P) : nullptr;
}
