// The engine's state: the scene model, the input state, the host's bookkeeping and the
// backends. Only the engine's own files include this.
#pragma once

#include "engine/context.h"
#include "engine/keymap.h"
#include "engine/pads.h"
#include "engine/scene.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Video;
class Mixer;
class MediaLibraries;
class PicturesAhead;

// Small fast generator for particle spreads; each engine has its own.
struct XorShift {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    float unit() { // 0..1
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return float(state >> 40) * (1.0f / 16777216.0f);
    }
};

struct InputState {
    std::array<bool, kKeyCount> held{}, pending{}, clicked{};
    std::array<bool, 3> mousePending{}, mouseClicked{};
    float mouseX = 0.5f, mouseY = 0.5f;
    bool cursorHidden = false;

    // A key goes down or up; one that goes down is this frame's click at the next latch,
    // however briefly it was held.
    void setKey(size_t code, bool down) {
        if (down && !held[code]) pending[code] = true;
        held[code] = down;
    }

    // Clicks gathered since the last frame become this frame's clicks.
    void latch() {
        clicked = pending;
        pending = {};
        mouseClicked = mousePending;
        mousePending = {};
    }
};

struct Engine::Impl {
    explicit Impl(EngineConfig c);
    ~Impl();

    EngineConfig config;
    SystemClock systemClock;
    Clock* clock;

    // Host.
    Callbacks callbacks;
    bool opened = false, initDone = false, exitCalled = false, exitFlag = false;
    uint64_t frames = 0;
    float step = 0.015f;
    bool escEnabled = true;
    float wipe[3] = {0, 0, 0};
    std::function<void()> renderObserver;
    std::function<void()> stepObserver;
    WindowState windowState = WindowState::Normal;
    Engine::WindowSize windowSize; // the last one seen neither maximized nor full screen
    std::vector<WindowEvent> windowEvents;
    void reportWindow(WindowEvent::Kind kind);
    bool windowRequestsHonoured = true; // headless only
    std::unique_ptr<Video> video;
    // Loading from construction on; pictures and the mixer wait for them when first used.
    std::shared_ptr<MediaLibraries> media;
    // The first screens' pictures, decoded while the window opens; gone after the first frame.
    std::shared_ptr<PicturesAhead> ahead;
    std::unique_ptr<Mixer> mixer;

    Handle lastHandle = 0;
    Handle newHandle() { return ++lastHandle; }

    // Scene.
    std::unordered_map<Handle, Sprite> sprites;
    std::vector<Sprite*> drawList; // back to front
    bool drawListDirty = false;
    std::unordered_map<Handle, std::shared_ptr<Image>> textures;
    // The pictures still in use, so a second texture of one costs no second decode.
    std::unordered_map<std::string, std::weak_ptr<Image>> imagesByPath;
    std::unordered_map<int, std::weak_ptr<Image>> imagesByMemoryId;
    int imageSlots = 0;
    int decodes = 0;
    int mipLevels = 1;
    std::unordered_map<std::string, std::shared_ptr<const MeshData>> meshesByPath;
    std::unordered_map<int, std::shared_ptr<const MeshData>> meshesByMemoryId;
    std::unordered_map<Handle, std::shared_ptr<Font>> fonts;
    std::unordered_map<std::string, std::shared_ptr<Font>> fontsByPath;
    std::vector<Print> prints;
    float printColor[4] = {1, 1, 1, 1};
    std::unordered_map<Handle, Camera> cameras;
    Camera camera; // the one particles are seen through
    std::unordered_map<Handle, ParticleSystem> particleSystems;
    std::unordered_map<Handle, Emitter> emitters;
    std::unordered_map<Handle, Sound> sounds;
    XorShift rng;
    InputState input;
    PadState pads;
    float effectsVolume = 1, musicVolume = 1;
    std::set<std::string> reported;

    // Smooth motion (host.cpp). Steps run at fixed times; a drawing falls between the
    // last two and shows sprites and the camera `blend` of the way from their places
    // after the earlier step to those after the later one. While a step runs, the game
    // reads its fixed time, so what it does never depends on when the display drew.
    double nextStepMs = 0; // fixed time of the next step; 0 before the first
    double blend = 1;      // 1: the places after the last step
    Camera previousCamera; // after the step before the last
    bool pacing = false;   // a pump() loop has set nextStepMs
    std::optional<uint32_t> stepTime;
    std::optional<uint32_t> heldTicks; // what the game's clock reads while set (holdTicks)
    void keepPreviousPlaces();         // at the start of every step
    TVector2 drawnLocation(const Sprite& s) const;
    TVector3 drawnCameraLocation() const;
    void pump();
    void pumpAndDraw(bool draw);

    // Helpers shared by the operations.
    uint32_t nowMs() {
        if (heldTicks) return *heldTicks;
        return stepTime ? *stepTime : clock->nowMs();
    }
    float nowSeconds() { return float(double(clock->nowMs()) / 1000.0); }
    std::string resolve(const std::string& file) const; // '\' to '/', under the asset root
    void reportOnce(const std::string& file, const std::string& why);
    Sprite* sprite(Handle h);
    const std::vector<Sprite*>& orderedSprites();
    void refreshShownTexture(Sprite& s);

    // Assets (assets.cpp).
    std::shared_ptr<Image> imageFromFile(const std::string& file);
    std::shared_ptr<Image> imageFromMemory(const void* data, int size, int id);
    std::shared_ptr<const MeshData> meshFromFile(const std::string& file);
    std::shared_ptr<const MeshData> meshFromMemory(const void* data, int size, int id);
    std::shared_ptr<Font> fontFromFile(const std::string& file);
    // A picture's pixels, decoded now when not held; null when it cannot be decoded.
    SDL_Surface* pixels(Image& image);
    // Decodes those of the images that hold no pixels.
    void decodeImages(std::vector<Image*> images);
    void decodeAhead(const std::vector<std::string>& files);

    // Text (text.cpp).
    void addPrint(const std::string& text, TVector2 position, TVector2 scale, float spacing,
                  Handle font, bool centered);

    // Particles (particles.cpp).
    void emit(Emitter& e, ParticleSystem& ps, float count, float strength);
    void expire(ParticleSystem& ps);

    // Sound (sound.cpp).
    Handle createSound(const std::string& file, bool music);
    void startSound(Sound& s, int loop);
    void stopSound(Sound& s);
    bool soundPlaying(Sound& s);
    void releaseAudio(); // before the mixer goes: stop and free every sound's data

    // Host (host.cpp).
    void step_(bool render);
    void render(bool atOnce = false); // atOnce: iRender, not waiting for the display
};

// A whole file's bytes; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path);

// The engine bound to this thread: current() when there is one, bound() or null.
Engine::Impl& current();
Engine::Impl* bound();

} // namespace engine
