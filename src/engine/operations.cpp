// The free i* operations: each finds the engine bound to this thread and does nothing
// when there is none or when the handle is not one of its live objects.
#include "engine/video.h"

#include <algorithm>
#include <cmath>

using engine::bound;

namespace {

// A non-null sprite also proves that an engine is bound, so callers go on to use bound() without
// testing it. The same holds for the three lookups that follow.
engine::Sprite* spriteOf(Handle h) {
    auto* e = bound();
    return e ? e->sprite(h) : nullptr;
}

engine::ParticleSystem* systemOf(Handle h) {
    auto* e = bound();
    if (!e) return nullptr;
    auto it = e->particleSystems.find(h);
    return it == e->particleSystems.end() ? nullptr : &it->second;
}

engine::Emitter* emitterOf(Handle h) {
    auto* e = bound();
    if (!e) return nullptr;
    auto it = e->emitters.find(h);
    return it == e->emitters.end() ? nullptr : &it->second;
}

engine::Sound* soundOf(Handle h) {
    auto* e = bound();
    if (!e) return nullptr;
    auto it = e->sounds.find(h);
    return it == e->sounds.end() ? nullptr : &it->second;
}

// The mesh is stored unchecked, so a null one still gets a sprite and a handle. The draw list is
// marked dirty because the set of sprites has changed.
Handle newSprite(engine::Engine::Impl& e, std::shared_ptr<const engine::MeshData> mesh) {
    Handle h = e.newHandle();
    engine::Sprite& s = e.sprites[h];
    s.handle = h;
    s.mesh = std::move(mesh);
    e.drawListDirty = true;
    return h;
}

} // namespace

// ---- Frame ----

void iExit() {
    if (auto* e = bound()) e->exitFlag = true;
}

void iRender() {
    if (auto* e = bound()) e->render(true);
}

void iEscEnable(int enable) {
    if (auto* e = bound()) e->escEnabled = enable != 0;
}

void iFrqSet(float seconds) {
    // The finite test comes first because std::clamp would let a NaN through. A step of 0 becomes
    // 0.001 and 5 becomes 1, while an infinite value leaves the old step.
    if (auto* e = bound(); e && std::isfinite(seconds)) e->step = std::clamp(seconds, 0.001f, 1.0f);
}

void iScreenWipe(float r, float g, float b) {
    if (auto* e = bound()) {
        e->wipe[0] = r;
        e->wipe[1] = g;
        e->wipe[2] = b;
    }
}

// ---- Camera ----

Handle iCameraCreate(int, int, float, float) {
    auto* e = bound();
    if (!e) return 0;
    Handle h = e->newHandle();
    e->cameras[h] = engine::Camera{};
    // The engine works from e->camera, a copy, not from the map entry. The first camera is copied
    // at once; a later one takes over when one of its setters runs.
    if (e->cameras.size() == 1) e->camera = e->cameras[h];
    return h;
}

void iCameraLocationSet(Handle camera, const TVector3& location) {
    auto* e = bound();
    if (!e) return;
    auto it = e->cameras.find(camera);
    if (it == e->cameras.end()) return;
    it->second.location = location;
    // Copies the whole camera, so setting the location of one also makes it the current one, with
    // its own field of view.
    e->camera = it->second;
}

void iCameraFovSet(Handle camera, float degrees) {
    auto* e = bound();
    if (!e) return;
    auto it = e->cameras.find(camera);
    // Written as a negated range so that NaN is refused too. The bounds keep half the angle clear
    // of 0 and 90 degrees, where its tangent, a divisor in the particle projection, would be zero
    // or without limit.
    if (it == e->cameras.end() || !(degrees > 1 && degrees < 179)) return;
    it->second.fovDegrees = degrees;
    e->camera = it->second;
}

// ---- Textures ----

namespace {
Handle newTexture(engine::Engine::Impl& e, std::shared_ptr<engine::Image> image) {
    Handle h = e.newHandle();
    e.textures[h] = std::move(image);
    return h;
}
} // namespace

Handle iTextureCreate(const std::string& file) {
    auto* e = bound();
    return e ? newTexture(*e, e->imageFromFile(file)) : 0;
}

Handle iTextureCreateFromMemory(const void* data, int size, int id) {
    auto* e = bound();
    return e ? newTexture(*e, e->imageFromMemory(data, size, id)) : 0;
}

void iTextureDestroy(Handle texture) {
    if (auto* e = bound()) e->textures.erase(texture);
}

void iTextureMipLevelsSet(int levels) {
    if (auto* e = bound()) e->mipLevels = levels;
}

// ---- Sprites ----

Handle iSpriteCreate(const std::string& meshFile, Handle) {
    auto* e = bound();
    return e ? newSprite(*e, e->meshFromFile(meshFile)) : 0;
}

Handle iSpriteCreateFromMemory(const void* data, int size, int, int, int id, Handle) {
    auto* e = bound();
    return e ? newSprite(*e, e->meshFromMemory(data, size, id)) : 0;
}

void iSpriteDestroy(Handle sprite) {
    auto* e = bound();
    if (e && e->sprites.erase(sprite)) e->drawListDirty = true;
}

// Visibility is only a flag on the sprite: unlike creation, destruction or a new priority, it does
// not mark the draw list dirty.
void iSpriteShow(Handle sprite) {
    if (auto* s = spriteOf(sprite)) s->visible = true;
}

void iSpriteHide(Handle sprite) {
    if (auto* s = spriteOf(sprite)) s->visible = false;
}

void iSpriteLocationSet(Handle sprite, const TVector2& location) {
    if (auto* s = spriteOf(sprite)) s->location = location;
}

void iSpriteScaleSet(Handle sprite, const TVector2& scale) {
    if (auto* s = spriteOf(sprite)) s->scale = scale;
}

TVector2 iSpriteLocation(Handle sprite) {
    auto* s = spriteOf(sprite);
    return s ? s->location : TVector2{};
}

void iSpriteTextureSet(Handle sprite, Handle texture) {
    auto* s = spriteOf(sprite);
    if (!s) return;
    s->setTexture = texture;
    bound()->refreshShownTexture(*s);
}

// Each call toggles the texture's place in the list: A then B gives [A, B], and A again leaves
// [B]. Handle 0 is ignored, so this call never puts it in the list.
void iSpriteTextureSwap(Handle sprite, Handle texture) {
    auto* s = spriteOf(sprite);
    if (!s || texture == 0) return;
    auto it = std::find(s->swapped.begin(), s->swapped.end(), texture);
    if (it != s->swapped.end())
        s->swapped.erase(it);
    else
        s->swapped.push_back(texture);
    bound()->refreshShownTexture(*s);
}

void iSpriteColorSet(Handle sprite, float r, float g, float b, float a) {
    if (auto* s = spriteOf(sprite)) {
        s->r = r;
        s->g = g;
        s->b = b;
        s->a = a;
    }
}

void iSpritePrioritySet(Handle sprite, int priority) {
    auto* s = spriteOf(sprite);
    // An unchanged priority returns early, so setting it every frame does not dirty the draw list.
    if (!s || s->priority == priority) return;
    s->priority = priority;
    bound()->drawListDirty = true;
}

void iSpriteOrientationSet(Handle sprite, float degrees) {
    if (auto* s = spriteOf(sprite)) s->orientation = degrees;
}

void iSpriteTextureModeSet(Handle sprite, int mode) {
    if (auto* s = spriteOf(sprite)) s->textureMode = mode;
}

void iSpriteMipFilterModeSet(Handle sprite, int mode) {
    if (auto* s = spriteOf(sprite)) s->mipFilter = mode;
}

// ---- Particles ----

Handle iParticleCreate(const std::string& textureFile, int capacity) {
    auto* e = bound();
    if (!e) return 0;
    Handle h = e->newHandle();
    auto& ps = e->particleSystems[h];
    ps.image = e->imageFromFile(textureFile);
    // Bounds the ring that the first spawn allocates. A capacity of -5 becomes 0, and with 0 both
    // emit and spawn return at once.
    ps.capacity = std::clamp(capacity, 0, 100000);
    return h;
}

void iParticleDestroy(Handle particle) {
    auto* e = bound();
    auto* ps = systemOf(particle);
    if (!ps) return;
    // Emitters live in a map of their own, so they are erased first, while the system can still
    // list them. After the next line ps dangles.
    for (Handle em : ps->emitters) e->emitters.erase(em);
    e->particleSystems.erase(particle);
}

void iParticleShow(Handle particle) {
    if (auto* ps = systemOf(particle)) ps->visible = true;
}

void iParticleHide(Handle particle) {
    if (auto* ps = systemOf(particle)) ps->visible = false;
}

void iParticleRenderModeSet(Handle particle, int mode) {
    if (auto* ps = systemOf(particle)) ps->renderMode = mode;
}

void iParticleGravitySet(Handle particle, const TVector3& gravity) {
    // Each particle copies gravity at birth, so a change bends only the paths of those born later.
    if (auto* ps = systemOf(particle)) ps->gravity = gravity;
}

void iParticleAirResistanceSet(Handle particle, float resistance) {
    // Resistance is read afresh at every sampling, so a change also moves particles already alive.
    // Negative values and NaN both become 0, which selects the drag-free formula.
    if (auto* ps = systemOf(particle)) ps->airResistance = std::max(0.0f, resistance);
}

void iParticleColorSet(Handle particle, const TVector3& birth, const TVector3& death) {
    if (auto* ps = systemOf(particle)) {
        ps->colorBirth = birth;
        ps->colorDeath = death;
    }
}

void iParticleLifeTimeSet(Handle particle, float seconds) {
    // The life time divides a particle's age, so zero, negative and NaN are refused. It belongs to
    // the system: a change also moves living particles along their fade.
    if (auto* ps = systemOf(particle); ps && seconds > 0) ps->lifeTime = seconds;
}

void iParticleEnvMapCasterAdd(Handle) {} // no environment maps in a 2-D view

Handle iParticleEmitterCreate(Handle particle) {
    auto* e = bound();
    auto* ps = systemOf(particle);
    if (!ps) return 0;
    Handle h = e->newHandle();
    e->emitters[h].system = particle;
    // The link runs both ways: the emitter names its system for emission, and the system lists its
    // emitters so that destroying it can erase them.
    ps->emitters.push_back(h);
    return h;
}

void iParticleEmitterDestroy(Handle emitter) {
    auto* e = bound();
    auto* em = emitterOf(emitter);
    if (!em) return;
    // Unlisted before the erase, since em->system can be read only while the emitter exists.
    if (auto* ps = systemOf(em->system)) std::erase(ps->emitters, emitter);
    e->emitters.erase(emitter);
}

void iParticleEmitterLocationSet(Handle emitter, const TVector3& location) {
    // Particles copy this at birth, so moving the emitter leaves those in flight alone.
    if (auto* em = emitterOf(emitter)) em->location = location;
}

void iParticleEmitterDirectionSet(Handle emitter, const TVector3& from, const TVector3& to) {
    if (auto* em = emitterOf(emitter)) {
        em->directionFrom = from;
        em->directionTo = to;
    }
}

void iParticleEmitterSpeedSet(Handle emitter, float from, float to) {
    if (auto* em = emitterOf(emitter)) {
        em->speedFrom = from;
        em->speedTo = to;
    }
}

void iParticleEmitterScaleSet(Handle emitter, const TVector2& birth, const TVector2& death) {
    if (auto* em = emitterOf(emitter)) {
        em->sizeBirth = birth;
        em->sizeDeath = death;
    }
}

void iParticleEmitterEmit(Handle emitter, float count, float strength) {
    auto* em = emitterOf(emitter);
    if (!em) return;
    // Emission spreads its count over time, while a burst spawns the whole count at once, up to
    // the capacity.
    if (auto* ps = systemOf(em->system)) bound()->emit(*em, *ps, count, strength);
}

void iParticleEmitterBurst(Handle emitter, int count, float strength) {
    auto* em = emitterOf(emitter);
    if (!em || !std::isfinite(strength)) return;
    if (auto* ps = systemOf(em->system)) bound()->spawn(*em, *ps, count, strength);
}

// ---- Presentation ----

void iSpriteFlash(Handle sprite, float r, float g, float b, int ms) {
    auto* s = spriteOf(sprite);
    // A negative ms must be refused before the cast below, which would turn -1 into some 49 days.
    if (!s || ms <= 0 || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) return;
    s->flash[0] = std::clamp(r, 0.0f, 1.0f);
    s->flash[1] = std::clamp(g, 0.0f, 1.0f);
    s->flash[2] = std::clamp(b, 0.0f, 1.0f);
    s->flashFade = {bound()->nowMs(), uint32_t(ms)};
}

void iViewShake(float units, int ms) {
    auto* e = bound();
    if (!e || ms <= 0 || !(units > 0) || !std::isfinite(units)) return;
    const uint32_t now = e->nowMs();
    // A shake gives way only to one at least as strong as what is left of it. If 2 units have
    // faded to a strength of 0.5, a new shake of 0.8 is dropped and one of 1.2 takes over.
    if (units < e->shakeUnits * e->shakeFade.strength(now)) return;
    e->shakeUnits = std::min(units, 2.0f);
    e->shakeFade = {now, uint32_t(ms)};
}

// ---- Text ----

Handle iFontCreate(const std::string& file, Handle) {
    auto* e = bound();
    if (!e) return 0;
    Handle h = e->newHandle();
    e->fonts[h] = e->fontFromFile(file);
    return h;
}

void iPrint(const std::string& text, const TVector2& position, const TVector2& scale, float spacing,
            Handle font) {
    if (auto* e = bound()) e->addPrint(text, position, scale, spacing, font, false);
}

void iPrintCentered(const std::string& text, const TVector2& nudge, const TVector2& scale,
                    float advance, Handle font, int) {
    if (auto* e = bound()) e->addPrint(text, nudge, scale, advance, font, true);
}

float iTextWidth(const std::string& text, const TVector2& scale, float spacing, Handle font) {
    auto* e = bound();
    return e ? e->textWidth(text, scale, spacing, font) : 0;
}

void iPrintColorSet(float r, float g, float b, float a) {
    if (auto* e = bound()) {
        e->printColor[0] = r;
        e->printColor[1] = g;
        e->printColor[2] = b;
        e->printColor[3] = a;
    }
}

void iPrintsHide() {
    if (auto* e = bound()) e->prints.clear();
}

// ---- Sound ----

Handle iSoundCreate(const std::string& file, int) {
    auto* e = bound();
    return e ? e->createSound(file, false) : 0;
}

Handle iSoundOggCreate(const std::string& file, int, int) {
    auto* e = bound();
    return e ? e->createSound(file, true) : 0;
}

void iSoundPlayNow(Handle sound, int loop) {
    if (auto* s = soundOf(sound)) bound()->startSound(*s, loop);
}

void iSoundPlay(Handle sound, int loop) {
    auto* s = soundOf(sound);
    if (s && !bound()->soundPlaying(*s)) bound()->startSound(*s, loop);
}

int iSoundPlaying(Handle sound) {
    auto* s = soundOf(sound);
    return s && bound()->soundPlaying(*s) ? 1 : 0;
}

void iSoundStop(Handle sound, int) {
    if (auto* s = soundOf(sound)) bound()->stopSound(*s);
}

void iSoundDestroy(Handle sound) {
    auto* s = soundOf(sound);
    if (!s) return;
    // Stopped while the Sound still exists, because it holds the channel or stream needed to find
    // what is playing.
    bound()->stopSound(*s);
    bound()->sounds.erase(sound);
}

// ---- Input ----

int iKeyDown(int scanCode) {
    auto* e = bound();
    if (!e || scanCode <= 0 || scanCode >= engine::kKeyCount) return 0;
    // A key counts as down while the keyboard or a pad input holds it, so letting go of one does
    // not lift it while the other is held.
    return e->input.held[size_t(scanCode)] || e->pads.held(scanCode) ? 1 : 0;
}

int iKeyClick(int scanCode) {
    auto* e = bound();
    if (!e || scanCode <= 0 || scanCode >= engine::kKeyCount) return 0;
    return e->input.clicked[size_t(scanCode)] ? 1 : 0;
}

std::vector<KeyStroke> iKeyStrokes() {
    auto* e = bound();
    return e ? e->input.strokes : std::vector<KeyStroke>{};
}

float iMouseX() {
    auto* e = bound();
    return e ? e->input.mouseX : 0;
}

float iMouseY() {
    auto* e = bound();
    return e ? e->input.mouseY : 0;
}

int iMouseButtonClick(int button) {
    auto* e = bound();
    if (!e || button < 0 || button >= 3) return 0;
    return e->input.mouseClicked[size_t(button)] ? 1 : 0;
}

void iMouseReset(const TVector2& position) {
    auto* e = bound();
    if (!e) return;
    // Positions run from 0 to 1, so (1.5, -0.2) becomes (1, 0). The state is set first and holds
    // even when there is no video whose pointer could be moved.
    e->input.mouseX = std::clamp(position.x, 0.0f, 1.0f);
    e->input.mouseY = std::clamp(position.y, 0.0f, 1.0f);
    if (e->video) e->video->warpMouse(e->input.mouseX, e->input.mouseY);
}

void iWindowsMouseHide(int hide) {
    auto* e = bound();
    if (!e) return;
    e->input.cursorHidden = hide != 0;
    if (e->video) e->video->showCursor(!e->input.cursorHidden);
}

double iSystemTimer() {
    auto* e = bound();
    return e ? double(e->nowMs()) / 1000.0 : 0.0;
}

uint32_t GetTickCount() {
    auto* e = bound();
    return e ? e->nowMs() : 0;
}
