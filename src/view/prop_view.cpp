/*
 * Gives each prop of the first plane its look, either a textured sprite or, for a fire, a particle
 * system with its emitter. MakePropLook chooses between them and places the result at once;
 * PlaceProps then moves the looks after the props, pairing them by index. Sprite textures are
 * loaded on first need and shared by the props of a kind.
 */
#include "view/prop_view.h"

#include "view/stage.h"
#include "world/actors/props.h"

namespace {

struct SpritePropLook {
    PropKind kind;
    const char* texture;
    TVector2 scale;
    // Added to the prop's position whenever it is placed: a truck at (10, 0) has its sprite at
    // (13, 1.6).
    long double dx, dy; // where the picture sits relative to the box centre
};

constexpr SpritePropLook SpritePropLooks[] = {
    {PropKind::Box, "data/box.png", {6.4f, 6.4f}, 0, -0.2L},
    {PropKind::BlackCar, "data/BlackCar.png", {9.075f, 3.2f}, 0, 0},
    {PropKind::YellowCar, "data/YellowCar.png", {5.775f, 3.5f}, 1.0L, 0},
    {PropKind::Truck, "data/Truck.png", {13.025f, 5.9f}, 3.0L, 1.6L},
    {PropKind::LowBeam, "data/LowBeam.png", {22.5f, 5.25f}, 0, -3.0L},
};

const SpritePropLook* LookOf(PropKind kind) {
    for (const auto& row : SpritePropLooks)
        if (row.kind == kind) return &row;
    // Kinds without a row get no sprite, and the callers test for null before using the result.
    return nullptr;
}

Handle MakeSprite(Stage& p, const SpritePropLook& look) {
    const Handle s = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
    // A reference into the table of textures by kind, so the first prop of a kind stores its
    // texture there and later ones reuse it. A new kind must fit within that table.
    Handle& texture = p.View.Props.KindTextures[static_cast<size_t>(look.kind)];
    if (texture == 0) texture = iTextureCreate(look.texture);
    iSpriteTextureSet(s, texture);
    iSpritePrioritySet(s, 2);
    iSpriteScaleSet(s, look.scale);
    return s;
}

const char* ParticleTexture(PropKind kind) {
    return kind == PropKind::RoundFire ? "data/particle_clot.dds" : "data/particle.dds";
}

// The gravity's x and y and the emitter's location set here are only starting values, since
// MakePropLook calls PlaceFire right afterwards. The depth part of the gravity, 8, is kept.
void MakeFire(PropLook& f, const TFire& fire) {
    f.Particle = iParticleCreate(ParticleTexture(fire.Kind()), 1000);
    iParticleRenderModeSet(f.Particle, 1);
    f.Gravity = TVector3{0, 3.0f, 8.0f};
    iParticleGravitySet(f.Particle, f.Gravity);
    iParticleAirResistanceSet(f.Particle, 0);
    iParticleColorSet(f.Particle, TVector3{1.0f, 0.5f, 0.0f}, TVector3{1.0f, 0.0f, 0.0f});
    iParticleLifeTimeSet(f.Particle, 2.0f);
    f.Emitter = iParticleEmitterCreate(f.Particle);
    iParticleEmitterLocationSet(f.Emitter, TVector3{0, -3.0f, 0});
    iParticleEmitterDirectionSet(f.Emitter, TVector3{0, 0, 0}, TVector3{0, 0, 0});
    iParticleEmitterSpeedSet(f.Emitter, 1.0f, 1.0f);
    iParticleEmitterScaleSet(f.Emitter, TVector2{1.0f, 2.0f}, TVector2{2.0f, 4.0f});
    iParticleRenderModeSet(f.Particle, 1);
    iParticleEmitterScaleSet(f.Emitter, fire.SizeFirst, fire.SizeSecond);
}

// World positions map into the particle space by 5.5 / 16 (see the camera); the gravity
// uses 4.4 / 16 so the flames lean toward the middle of the view.
void PlaceFire(PropLook& f, const TFirstPlaneThing& fire) {
    // For a fire at (16, 8) the gravity becomes 4.4 across and 2.2 + 0.5 = 2.7 up, while its
    // emitter sits at (5.5, 2.75).
    f.Gravity.x = static_cast<float>(fire.X * 4.4L / 16);
    f.Gravity.y = static_cast<float>(fire.Y * 4.4L / 16 + 0.5L);
    iParticleGravitySet(f.Particle, f.Gravity);
    // The emitter is put in place once per look, while the gravity is worked out anew on each
    // call. A fire that moved later would change its lean but not its source.
    if (!f.Placed) {
        iParticleEmitterLocationSet(f.Emitter, TVector3{static_cast<float>(fire.X * 5.5L / 16),
                                                        static_cast<float>(fire.Y * 5.5L / 16), 0});
        f.Placed = true;
    }
}

void Place(PropLook& look, const TFirstPlaneThing& prop) {
    if (prop.IsFire()) {
        PlaceFire(look, prop);
    } else if (const SpritePropLook* row = LookOf(prop.Kind())) {
        iSpriteLocationSet(look.Sprite, TVector2{static_cast<float>(prop.X + row->dx),
                                                 static_cast<float>(prop.Y + row->dy)});
    }
}

} // namespace

PropLook MakePropLook(Stage& p, const TFirstPlaneThing& prop) {
    PropLook look;
    look.Serial = prop.Serial;
    if (prop.IsFire())
        MakeFire(look, static_cast<const TFire&>(prop));
    else if (const SpritePropLook* row = LookOf(prop.Kind()))
        look.Sprite = MakeSprite(p, *row);
    // Comes last because placing needs the sprite or the particle system to exist already.
    Place(look, prop);
    return look;
}

// The kind's texture is left alone, as other props may be showing it. The emitter goes before the
// particle system it was created from.
void DropPropLook(PropLook& look) {
    iSpriteDestroy(look.Sprite);
    iParticleEmitterDestroy(look.Emitter);
    iParticleDestroy(look.Particle);
}

void PlaceProps(Stage& p) {
    auto& looks = p.View.Props.Props;
    // The look at i belongs to the prop at i, so both lists must be in the same order and there
    // must be a prop for every look. Serial is not compared here.
    for (size_t i = 0; i < looks.size(); ++i) Place(looks[i], *p.Game.Props[i]);
}

void ShowProps(Stage& p) {
    for (const PropLook& look : p.View.Props.Props) {
        iSpriteShow(look.Sprite);
        iParticleShow(look.Particle);
    }
}

void HideProps(Stage& p) {
    for (const PropLook& look : p.View.Props.Props) {
        iSpriteHide(look.Sprite);
        iParticleHide(look.Particle);
    }
}

// The particle handle tells fires from sprite props, which have no emitter to run.
void EmitFires(Stage& p) {
    for (const PropLook& look : p.View.Props.Props)
        if (look.Particle) iParticleEmitterEmit(look.Emitter, 10.0f, 1.0f);
}
