/*
 * Turns emission rates into particles, and particles into rectangles of the view. The path in runs
 * from emit, which works out a whole number, to spawn, which writes birth states into the system's
 * ring after expire has dropped the dead. The path out is particleQuad, which samples one particle
 * at its age, projects it through the camera and culls it. The ring, its first index and its count
 * are shared state kept in birth order, and expire relies on that order.
 */
#include "engine/particles.h"
#include "engine/impl.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kUnitsAtReference = 16.0f / 5.5f; // at distance 10 with a 45 degree view
constexpr float kReferenceDistance = 10.0f;
// An additive particle adds only this much of its colour: flames are made of many.
constexpr float kGlowWeight = 0.22f;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Position on one axis after t seconds. Without drag, p0 = 0, v0 = 2, g = -2 and t = 1 give 0 + 2
// - 1 = 1. With k = 1 and no gravity the same start tends to 2, which is v0 / k.
float axis(float p0, float v0, float g, float k, float t) {
    if (k <= 0) return p0 + v0 * t + 0.5f * g * t * t;
    // Drag proportional to velocity: v approaches g / k.
    float terminal = g / k;
    return p0 + terminal * t + (v0 - terminal) * (1 - std::exp(-k * t)) / k;
}

} // namespace

ParticleSample sampleParticle(const ParticleSystem& ps, const Particle& p, float age) {
    float k = ps.airResistance;
    float f = std::clamp(age / ps.lifeTime, 0.0f, 1.0f);
    ParticleSample s;
    s.position = {axis(p.p0.x, p.v0.x, p.g.x, k, age), axis(p.p0.y, p.v0.y, p.g.y, k, age),
                  axis(p.p0.z, p.v0.z, p.g.z, k, age)};
    s.size = {lerp(p.sizeBirth.x, p.sizeDeath.x, f), lerp(p.sizeBirth.y, p.sizeDeath.y, f)};
    s.color = {lerp(ps.colorBirth.x, ps.colorDeath.x, f), lerp(ps.colorBirth.y, ps.colorDeath.y, f),
               lerp(ps.colorBirth.z, ps.colorDeath.z, f)};
    s.alpha = 1 - f; // fades out as it dies
    // A flame also fades in, and each of its particles keeps a brightness of its own.
    if (ps.renderMode == 1) s.alpha *= std::min(1.0f, f * 10) * p.glow * kGlowWeight;
    return s;
}

float worldUnitsPerParticleUnit(const Camera& camera, float distance) {
    float reference = std::tan(22.5f * kPi / 180);
    float half = std::tan(camera.fovDegrees * 0.5f * kPi / 180);
    // At 45 degrees the last factor is 1, so distance 10 gives about 2.91 and distance 20 about
    // 1.45.
    return kUnitsAtReference * (kReferenceDistance / distance) * (reference / half);
}

bool particleOnView(const Camera& camera, const Particle& p, const ParticleSample& s,
                    ParticleOnView& out) {
    constexpr float kPixelsPerWorldUnit = 25.0f;
    const float distance = s.position.z - camera.location.z;
    if (distance < 0.01f) return false;
    const float k = worldUnitsPerParticleUnit(camera, distance) * kPixelsPerWorldUnit;
    const float kPlane = worldUnitsPerParticleUnit(camera, std::max(0.01f, -camera.location.z)) *
                         kPixelsPerWorldUnit;
    const float movedX = camera.location.x - p.cameraAtBirth.x;
    const float movedY = camera.location.y - p.cameraAtBirth.y;
    // The offset from the camera's place at birth scales with the particle's own depth, the
    // camera's moves since then with the plane z = 0. With the camera at z = -10 and 45 degrees,
    // kPlane is 16 / 5.5 * 25, about 72.7, so a camera move of 1 to the right shifts the particle
    // 72.7 pixels left.
    out.x = (s.position.x - p.cameraAtBirth.x) * k - movedX * kPlane + 400;
    out.y = 300 - (s.position.y - p.cameraAtBirth.y) * k + movedY * kPlane;
    out.pixelsPerUnit = k;
    return true;
}

bool particleQuad(const Camera& camera, const ParticleSystem& ps, const Particle& p, uint32_t now,
                  TVector2 shake, ParticleQuad& out) {
    const ParticleSample s = sampleParticle(ps, p, float(now - p.born) / 1000.0f);
    // Fainter than an eight-bit picture shows.
    if (!(s.alpha >= 0.5f / 255)) return false;
    ParticleOnView v;
    if (!particleOnView(camera, p, s, v)) return false;
    const float w = std::fabs(s.size.x) * v.pixelsPerUnit,
                h = std::fabs(s.size.y) * v.pixelsPerUnit;
    const float cx = v.x + shake.x, cy = v.y + shake.y;
    // Half the size is counted in, so a particle still partly in view is kept.
    if (cx + w / 2 < 0 || cx - w / 2 > 800 || cy + h / 2 < 0 || cy - h / 2 > 600) return false;
    out = {cx - w / 2, cy - h / 2, w, h, s.color.x, s.color.y, s.color.z, s.alpha};
    return true;
}

// A full system replaces its oldest particles, so a steady emitter keeps a steady flow.
void Engine::Impl::emit(Emitter& e, ParticleSystem& ps, float count, float strength) {
    if (ps.capacity <= 0 || !(count > 0) || !std::isfinite(count)) return;
    const uint32_t born = nowMs();
    // The count is a rate per 100 ms, though the first call gives all of it. After that, with a
    // count of 5 and calls 50 ms apart, 2.5 are due: 2 are spawned and 0.5 is carried, so the next
    // call makes 3. Longer gaps count as 100 ms, so a pause causes no flood.
    const float due =
        e.emitted ? count * float(std::min<uint32_t>(born - e.lastEmitMs, 100)) / 100 : count;
    e.emitted = true;
    e.lastEmitMs = born;
    float total = std::min(due + e.carry, float(ps.capacity));
    int n = int(total);
    e.carry = total - float(n);
    spawn(e, ps, n, strength);
}

void Engine::Impl::spawn(const Emitter& e, ParticleSystem& ps, int n, float strength) {
    if (ps.capacity <= 0 || n <= 0) return;
    expire(ps);
    n = std::min(n, ps.capacity);
    const uint32_t born = nowMs();
    if (ps.ring.empty()) ps.ring.resize(size_t(ps.capacity));
    const size_t cap = ps.ring.size();
    const bool glow = ps.renderMode == 1;
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.born = born;
        p.p0 = e.location;
        p.cameraAtBirth = {camera.location.x, camera.location.y};
        if (glow) {
            // Flames flicker: born across the middle of the emitter's width, unevenly bright.
            p.p0.x += (rng.unit() - 0.5f) * 0.5f * e.sizeBirth.x;
            p.p0.y += (rng.unit() - 0.5f) * 0.2f * e.sizeBirth.y;
            p.glow = lerp(0.45f, 1.0f, rng.unit());
        }
        float speed = lerp(e.speedFrom, e.speedTo, rng.unit()) * strength;
        p.v0 = {lerp(e.directionFrom.x, e.directionTo.x, rng.unit()) * speed,
                lerp(e.directionFrom.y, e.directionTo.y, rng.unit()) * speed,
                lerp(e.directionFrom.z, e.directionTo.z, rng.unit()) * speed};
        p.g = ps.gravity;
        p.sizeBirth = e.sizeBirth;
        p.sizeDeath = e.sizeDeath;
        // In a full ring of 4 with first at 1, the new particle overwrites slot 1 and first
        // becomes 2, the next oldest.
        if (ps.count == cap) {
            ps.ring[ps.first] = p;
            ps.first = (ps.first + 1) % cap;
        } else {
            ps.ring[(ps.first + ps.count) % cap] = p;
            ++ps.count;
        }
    }
}

void Engine::Impl::expire(ParticleSystem& ps) {
    if (ps.count == 0) return;
    const uint32_t now = nowMs();
    const uint32_t lifeMs = uint32_t(ps.lifeTime * 1000.0f);
    // All particles of a system share one life time, so they die in birth order.
    while (ps.count > 0 && now - ps.ring[ps.first].born >= lifeMs) {
        ps.first = (ps.first + 1) % ps.ring.size();
        --ps.count;
    }
}

} // namespace engine
