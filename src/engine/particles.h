// Particles live in a 3-D space seen through the camera (perspective, looking along +z).
// Each particle keeps its birth state, so its place at any age is a closed formula: a
// frame costs only the emission and expiry of particles, and places are worked out only
// when a picture is drawn.
//
// Projection: at z = 0 with the camera at z = -10 and a 45 degree field of view, one
// particle unit is 16 / 5.5 world units; it shrinks as 10 / (z - camera z) and as the
// tangent of half the field of view grows.
#pragma once

#include "engine/scene.h"

namespace engine {

struct ParticleSample {
    TVector3 position;
    TVector2 size;
    TVector3 color;
    float alpha;
};

// The particle's state at `age` seconds.
ParticleSample sampleParticle(const ParticleSystem& ps, const Particle& p, float age);

// World units per particle unit at depth `distance` in front of the camera.
float worldUnitsPerParticleUnit(const Camera& camera, float distance);

struct ParticleOnView {
    float x, y;          // centre, pixels of the 800 x 600 view
    float pixelsPerUnit; // particle units to pixels at the particle's depth
};

// Where a sample of particle p shows; false when it is behind the camera. The camera's
// sideways moves since the particle's birth shift it as they shift the plane z = 0, the
// plane of the game's world: a flame that rose and receded still scrolls with the building
// it burns on, instead of lagging behind it in a trail.
bool particleOnView(const Camera& camera, const Particle& p, const ParticleSample& s,
                    ParticleOnView& out);

// A particle as drawn at `now`: a rectangle of the 800 x 600 view, moved by the view's shake
// (pixels), and its colour.
struct ParticleQuad {
    float left, top, width, height;
    float r, g, b, a;
};

// False when the particle is behind the camera, off the view or too faint to show.
bool particleQuad(const Camera& camera, const ParticleSystem& ps, const Particle& p, uint32_t now,
                  TVector2 shake, ParticleQuad& out);

} // namespace engine
