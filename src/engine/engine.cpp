/*
 * Binds an engine to the calling thread and carries out the host's side of it: input and window
 * events go in, and views of sprites, sounds, particles and textures come out. An EngineBinding
 * puts an Engine in a thread-local pointer, through which current() and bound() reach its Impl.
 * Engine's methods mostly forward to that Impl, which holds the shared state, while the view
 * methods copy it into plain structs whose exists flag stays unset for an unknown handle. The
 * destructor takes down audio, then video, before the rest of the Impl goes.
 */
#include "engine/media_libraries.h"
#include "engine/mixer.h"
#include "engine/render.h"
#include "engine/video.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

namespace engine {
namespace {
thread_local Engine* tBound = nullptr;
}

// Needs a binding on this thread, as the pointer is followed unchecked; bound() is the form for
// callers that may run without one.
Engine::Impl& current() {
    return *tBound->impl_;
}

Engine::Impl* bound() {
    return tBound ? &current() : nullptr;
}

SystemClock::SystemClock()
    : start_(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count())) {}

double SystemClock::preciseMs() {
    auto now = std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    // Same origin and offset as nowMs(), so the two can be compared: started at 5000 ms and read
    // at 5016.7, this gives 1016.7 and nowMs() 1016.
    return now - double(start_) + 1000.0;
}

uint32_t SystemClock::nowMs() {
    uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
    // Start above zero, as a tick counter would, so "now - last > N" works at once.
    return uint32_t(now - start_ + 1000);
}

// Bindings nest: each keeps the one it replaced and puts it back, so they must end in reverse
// order, on the thread that made them.
EngineBinding::EngineBinding(Engine& engine) : previous_(tBound) {
    tBound = &engine;
}
EngineBinding::~EngineBinding() {
    tBound = previous_;
}

Engine::Impl::Impl(EngineConfig c) : config(std::move(c)) {
    // Reads the member, since c has been moved from by now. A clock from the config is only
    // pointed to, so it must outlive the engine.
    clock = config.clock ? config.clock : &systemClock;
    media = std::make_shared<MediaLibraries>(
        config.imageLibrary, config.backend == Backend::Sdl ? config.mixerLibrary : "");
}

Engine::Impl::~Impl() = default;

// Turns "a\b.png" into "a/b.png" before joining it to the asset root. Without a root the path
// stays relative to the working directory.
std::string Engine::Impl::resolve(const std::string& file) const {
    std::string p = file;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (config.assetRoot.empty()) return p;
    return (config.assetRoot / p).string();
}

void Engine::Impl::reportOnce(const std::string& file, const std::string& why) {
    // Keyed by the file alone: a second failure of the same file stays silent even when its reason
    // differs.
    if (reported.insert(file).second) std::cerr << "Cannot load " << file << ": " << why << "\n";
}

// Each sound is stopped before its data is freed, and the mixer goes last, once no chunk or stream
// is left that came from it. The entries in sounds stay, without data.
void Engine::Impl::releaseAudio() {
    for (auto& [h, s] : sounds) {
        stopSound(s);
        s.chunk.reset();
        s.stream.reset();
    }
    mixer.reset();
}

TVector2 Engine::Impl::shakeOffset(uint32_t now) const {
    const float a = shakeUnits * shakeFade.strength(now);
    if (a <= 0) return {0, 0};
    // Two beats that never line up, about 30 a second: a shake, not a drift.
    const double t = double(now - shakeFade.start);
    // Each axis stays within a. With a = 0.5 and 10 ms into the shake, x is 0.5 * sin(1.7), about
    // 0.50, and y is 0.5 * cos(2.3), about -0.33.
    return {float(a * std::sin(t * 0.17)), float(a * std::cos(t * 0.23))};
}

Sprite* Engine::Impl::sprite(Handle h) {
    auto it = sprites.find(h);
    return it == sprites.end() ? nullptr : &it->second;
}

// The sorted list is kept between calls and rebuilt only when marked dirty. It holds raw pointers
// into sprites, so adding or removing a sprite or changing a priority has to set drawListDirty.
// The next rebuild refills the returned vector in place.
const std::vector<Sprite*>& Engine::Impl::orderedSprites() {
    if (drawListDirty) {
        drawList.clear();
        for (auto& [h, s] : sprites) drawList.push_back(&s);
        // Back to front: higher priority numbers first, then older sprites first.
        std::sort(drawList.begin(), drawList.end(), [](const Sprite* a, const Sprite* b) {
            // Handles 2, 3 and 4 with priorities 1, 1 and 5 come out as 4, 2, 3. The tie on
            // handles leaves no two sprites equal, so the order is the same on every sort.
            if (a->priority != b->priority) return a->priority > b->priority;
            return a->handle < b->handle;
        });
        drawListDirty = false;
    }
    return drawList;
}

// The texture swapped in last wins over the set one. Has to run again after a change to either, or
// to textures, as shown and image are copies. If the texture is gone, shown keeps its handle while
// image is null.
void Engine::Impl::refreshShownTexture(Sprite& s) {
    s.shown = s.swapped.empty() ? s.setTexture : s.swapped.back();
    auto it = textures.find(s.shown);
    s.image = it == textures.end() ? nullptr : it->second;
}

// ---- Engine ----

Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

Engine::~Engine() {
    // The game's objects may be gone by now, so the exit callback is not run here.
    if (tBound == this) tBound = nullptr;
    impl_->releaseAudio();
    impl_->video.reset();
}

void Engine::setCallbacks(Callbacks callbacks) {
    impl_->callbacks = std::move(callbacks);
}

bool Engine::exitRequested() const {
    return impl_->exitFlag;
}

void Engine::keyDown(int scanCode) {
    // Code 0 is turned away too: it marks text typed with no key of its own. The check also has to
    // precede the cast, which would make a negative code a huge index.
    if (scanCode <= 0 || scanCode >= kKeyCount) return;
    impl_->input.setKey(size_t(scanCode), true);
}

void Engine::keyUp(int scanCode) {
    if (scanCode <= 0 || scanCode >= kKeyCount) return;
    impl_->input.setKey(size_t(scanCode), false);
}

void Engine::setKeyClicked(int scanCode, bool clicked) {
    if (scanCode <= 0 || scanCode >= kKeyCount) return;
    // Sets the click flag alone, past setKey(), so whether the key counts as held does not change
    // here.
    impl_->input.clicked[size_t(scanCode)] = clicked;
}

void Engine::keyRepeat(int scanCode) {
    if (scanCode <= 0 || scanCode >= kKeyCount) return;
    // The code serves only for the range check; repeatKey() is not told which key it was.
    impl_->input.repeatKey();
}

void Engine::textInput(const std::string& text) {
    impl_->input.typeText(text);
}

void Engine::mouseMove(float x, float y) {
    impl_->input.mouseX = std::clamp(x, 0.0f, 1.0f);
    impl_->input.mouseY = std::clamp(y, 0.0f, 1.0f);
}

void Engine::mouseClick(int button) {
    // A flag rather than a count: two clicks of one button before it is taken up count as one.
    if (button >= 0 && button < 3) impl_->input.mousePending[size_t(button)] = true;
}

std::vector<WindowEvent> Engine::takeWindowEvents() {
    std::vector<WindowEvent> out;
    // The swap leaves the queue empty, so each event is handed out once.
    out.swap(impl_->windowEvents);
    return out;
}

WindowState Engine::windowState() const {
    return impl_->windowState;
}

// Only asked of the window manager: the state changes when it reports the change, since
// some managers ignore a minimize (tiling ones, bare X).
void Engine::minimizeWindow() {
    if (impl_->video) impl_->video->minimize();
}

void Engine::restoreWindow() {
    if (impl_->video) impl_->video->restore();
}

void Engine::openMinimized(bool minimized) {
    impl_->config.startMinimized = minimized;
}

void Engine::honourWindowRequests(bool honour) {
    impl_->windowRequestsHonoured = honour;
}

void Engine::reportWindowEvent(WindowEvent::Kind kind) {
    impl_->reportWindow(kind);
}

// Queues every kind of event, but only these three change the state that windowState() returns.
void Engine::Impl::reportWindow(WindowEvent::Kind kind) {
    if (kind == WindowEvent::Minimize) windowState = WindowState::Minimized;
    if (kind == WindowEvent::Maximize) windowState = WindowState::Maximized;
    if (kind == WindowEvent::Restore) windowState = WindowState::Normal;
    windowEvents.push_back({kind});
}

bool Engine::fullscreen() const {
    return impl_->config.fullscreen;
}

void Engine::setWindowSize(WindowSize size) {
    impl_->windowSize = size;
}

Engine::WindowSize Engine::windowSize() const {
    return impl_->windowSize;
}

void Engine::holdTicks(std::optional<uint32_t> ticks) {
    impl_->heldTicks = ticks;
}
std::optional<uint32_t> Engine::heldTicks() const {
    return impl_->heldTicks;
}
uint32_t Engine::ticks() const {
    return impl_->nowMs();
}

Clock& Engine::clock() {
    return *impl_->clock;
}
uint64_t Engine::frameCount() const {
    return impl_->frames;
}
float Engine::frameStep() const {
    return impl_->step;
}

SpriteView Engine::sprite(Handle h) const {
    SpriteView v;
    const Sprite* s = impl_->sprite(h);
    if (!s) return v;
    v.exists = true;
    v.visible = s->visible;
    v.location = s->location;
    // Where the sprite is drawn can differ from location, which is the place the game set.
    v.drawnAt = impl_->drawnLocation(*s);
    v.scale = s->scale;
    v.priority = s->priority;
    v.r = s->r;
    v.g = s->g;
    v.b = s->b;
    v.a = s->a;
    v.orientation = s->orientation;
    v.flash = s->flashFade.strength(impl_->nowMs());
    v.flashR = s->flash[0];
    v.flashG = s->flash[1];
    v.flashB = s->flash[2];
    v.texture = s->shown;
    // A texture destroyed while shown leaves a handle with no image, so both are checked.
    if (s->shown && s->image) v.texturePath = s->image->path;
    return v;
}

std::vector<Handle> Engine::spriteHandles() const {
    std::vector<Handle> out;
    for (auto& [h, s] : impl_->sprites) out.push_back(h);
    // Sorted so that callers do not depend on the container's order.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Handle> Engine::drawOrder() const {
    std::vector<Handle> out;
    for (const Sprite* s : impl_->orderedSprites())
        if (s->visible) out.push_back(s->handle);
    return out;
}

std::vector<PrintView> Engine::prints() const {
    std::vector<PrintView> out;
    for (auto& p : impl_->prints) out.push_back(p.view);
    return out;
}

SoundView Engine::sound(Handle h) const {
    SoundView v;
    auto it = impl_->sounds.find(h);
    if (it == impl_->sounds.end()) return v;
    Sound& s = it->second;
    v.exists = true;
    v.loaded = s.loaded;
    v.path = s.path;
    v.playing = impl_->soundPlaying(s);
    v.looping = s.looping;
    v.starts = s.starts;
    v.volume = s.volume;
    return v;
}

ParticleView Engine::particle(Handle h) const {
    ParticleView v;
    auto it = impl_->particleSystems.find(h);
    if (it == impl_->particleSystems.end()) return v;
    ParticleSystem& ps = it->second;
    // Drops particles whose time is up first, so that alive is right for this moment and not for
    // the last update. This changes the system even though the method is const, which does not
    // reach through impl_.
    impl_->expire(ps);
    v.exists = true;
    v.visible = ps.visible;
    v.alive = int(ps.count);
    v.gravity = ps.gravity;
    // Reports the first emitter only. It is looked up by handle, and a system without one keeps
    // the default location.
    if (!ps.emitters.empty()) {
        auto e = impl_->emitters.find(ps.emitters.front());
        if (e != impl_->emitters.end()) v.emitterLocation = e->second.location;
    }
    return v;
}

namespace {
void LetGo(const std::shared_ptr<Image>& image) {
    // One that cannot be decoded again keeps what it has.
    if (!image || !image->decode) return;
    // Only the pixels go: path, width and height stay, so texture() still reports the picture as
    // loaded without decoding it. Images are shared, so this affects each sprite and texture that
    // uses this one.
    image->surface.reset();
    ++image->releases;
}
} // namespace

void Engine::decodeAhead(const std::vector<std::string>& files) {
    impl_->decodeAhead(files);
}

// Empties the particle systems and clears what the emitters carried over, but keeps both and their
// settings. With the random generator back in its initial state, the same calls draw the same
// numbers again.
void Engine::startEffectsAfresh() {
    for (auto& [handle, system] : impl_->particleSystems) system.first = system.count = 0;
    for (auto& [handle, emitter] : impl_->emitters) {
        emitter.carry = 0;
        emitter.emitted = false;
    }
    impl_->rng = {};
    impl_->shakeUnits = 0;
    impl_->shakeFade = {};
}

void Engine::letGoOfTextures(std::span<const Handle> textures) {
    for (Handle t : textures)
        if (auto it = impl_->textures.find(t); it != impl_->textures.end()) LetGo(it->second);
}

void Engine::letGoOfPictures(std::span<const Handle> sprites) {
    for (Handle h : sprites) {
        const Sprite* s = impl_->sprite(h);
        if (!s || s->visible) continue; // on screen, it would only be decoded again at once
        // The image shown normally belongs to one of the textures below as well; letting go of it
        // twice only raises its release count again.
        LetGo(s->image);
        for (Handle t : s->swapped)
            if (auto it = impl_->textures.find(t); it != impl_->textures.end()) LetGo(it->second);
        if (auto it = impl_->textures.find(s->setTexture); it != impl_->textures.end())
            LetGo(it->second);
    }
}

std::string Engine::texturePath(Handle texture) const {
    // Goes through the full view, so asking for a path can decode the picture.
    return this->texture(texture).path;
}

TextureView Engine::texture(Handle h) const {
    TextureView v;
    auto it = impl_->textures.find(h);
    if (it == impl_->textures.end()) return v;
    v.exists = true;
    Image& image = *it->second;
    v.path = image.path;
    // Asking decodes a picture not drawn yet; one drawn already is known by its size.
    v.loaded = image.width > 0 || impl_->pixels(image);
    // Read after loaded is worked out, since the decoding there may be what fills in the size.
    v.width = image.width;
    v.height = image.height;
    return v;
}

bool Engine::fontLoaded(Handle font) const {
    auto it = impl_->fonts.find(font);
    // A font's entry can exist without data, so finding the handle is not enough.
    return it != impl_->fonts.end() && it->second->data != nullptr;
}

bool Engine::meshLoaded(Handle sprite) const {
    const Sprite* s = impl_->sprite(sprite);
    return s && s->mesh;
}

int Engine::textureCount() const {
    return int(impl_->textures.size());
}
int Engine::spriteCount() const {
    return int(impl_->sprites.size());
}
TVector2 Engine::viewShake() const {
    return impl_->shakeOffset(impl_->nowMs());
}

TVector3 Engine::cameraLocation() const {
    return impl_->camera.location;
}
int Engine::imageDecodes() const {
    return impl_->decodes;
}

void Engine::setStepObserver(std::function<void()> observer) {
    impl_->stepObserver = std::move(observer);
}

void Engine::setRenderObserver(std::function<void()> observer) {
    impl_->renderObserver = std::move(observer);
}

void Engine::drawFrame() {
    // Does nothing until the engine has been opened.
    if (impl_->opened) impl_->render();
}

PixelsView Engine::windowPixels() const {
    return impl_->video ? impl_->video->pixels() : PixelsView{};
}

bool Engine::screenshot(const std::filesystem::path& file) {
    // A surface of its own at the view's 800 x 600, so a picture can be taken without a window and
    // whatever a window's size.
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) return false;
    // Comes before the renderer is made, as SDL looks at render hints when it creates renderers
    // and textures.
    setRenderHints();
    // Draws straight into target's pixels, so target has to outlive the renderer.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target.get());
    if (!r) return false;
    {
        // Headless, the pixels stay for the next picture; a window let them go on upload.
        SceneRenderer scene(r, impl_->config.backend == Backend::Headless);
        scene.draw(*impl_);
        // SDL may still hold queued drawing commands; presenting carries them out, and without it
        // the surface could be saved incomplete.
        SDL_RenderPresent(r);
    }
    // The scene ended with the block above, so anything it made with this renderer is released
    // before the renderer itself.
    SDL_DestroyRenderer(r);
    return savePng(target.get(), file.string());
}

} // namespace engine
