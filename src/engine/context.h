// The engine object behind the free i* operations: one per program instance, bound to
// the thread that runs its frames. Tests build a fresh one on the headless backend with
// a manual clock, drive input and frames, and read the scene back through the views.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint32_t nowMs() = 0;
    // The same time with its fraction of a millisecond: where drawing falls between steps.
    virtual double preciseMs() { return nowMs(); }
};

// Real time since construction.
class SystemClock : public Clock {
  public:
    SystemClock();
    uint32_t nowMs() override;
    double preciseMs() override;

  private:
    uint64_t start_;
};

// Time that moves only when told to.
class ManualClock : public Clock {
  public:
    explicit ManualClock(uint32_t startMs = 1000) : now_(startMs) {}
    uint32_t nowMs() override { return uint32_t(now_); }
    double preciseMs() override { return now_; }
    void advance(uint32_t ms) { now_ += ms; }
    void set(uint32_t ms) { now_ = ms; }
    void setPrecise(double ms) { now_ = ms; } // a simulated display's refresh times

  private:
    double now_;
};

enum class Backend { Headless, Sdl };
enum class WindowState { Normal, Minimized, Maximized };

struct WindowEvent {
    enum Kind { Close, Minimize, Maximize, Restore, FocusGained, FocusLost, TitleDoubleClick };
    Kind kind;
};

// The shared libraries of SDL_image and SDL_mixer (Debian's libsdl2-image-2.0-0 and
// libsdl2-mixer-2.0-0).
inline constexpr const char* kImageLibrary = "libSDL2_image-2.0.so.0";
inline constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct EngineConfig {
    Backend backend = Backend::Headless;
    bool fullscreen = false;
    bool startMinimized = false;
    std::string title = "Korvanta";
    std::filesystem::path assetRoot; // holds data/ and sound/
    Clock* clock = nullptr;          // not owned; a SystemClock is used when null
    bool vsync = true;
    // Sprites and the camera drawn between their places at the last two steps, so motion
    // is even on displays whose rate is not the step's.
    bool smoothMotion = true;
    // SDL_image and SDL_mixer, loaded by name while the window opens (a test names a
    // missing one to see the game go on without it).
    std::string imageLibrary = kImageLibrary;
    std::string mixerLibrary = kMixerLibrary;
};

// Read-back views for tests, tools and the headless screenshot.
struct SpriteView {
    bool exists = false;
    bool visible = false;
    TVector2 location, scale;
    TVector2 drawnAt; // where the last drawing put it (between the last two steps)
    int priority = 1;
    float r = 1, g = 1, b = 1, a = 1;
    float orientation = 0;
    // How strongly its flash (iSpriteFlash) is drawn now, 0..1, and its colour.
    float flash = 0, flashR = 0, flashG = 0, flashB = 0;
    Handle texture = 0;      // the texture shown now
    std::string texturePath; // its file ("" when made from memory or none)
};

struct PrintView {
    std::string text;
    TVector2 position, scale;
    float spacing = 0;
    float r = 1, g = 1, b = 1, a = 1;
    bool centered = false;
    // The box the glyphs' cells cover, in world units (left < right, bottom < top); all zero
    // when nothing is drawn.
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A picture as it was drawn: rows top to bottom, 0xAARRGGBB.
struct PixelsView {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

struct TextureView {
    bool exists = false;
    bool loaded = false; // false when the file was missing or could not be decoded
    int width = 0, height = 0;
    std::string path;
};

// A game controller's buttons, with its left stick and triggers turned into presses. Each
// stands for a keyboard key (set by the game), so a pad press reaches the game as that
// key through iKeyDown and iKeyClick.
enum class PadInput : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    Up,
    Down,
    Left,
    Right,
    LeftTrigger,
    RightTrigger,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
    Count,
};
enum class PadAxis : uint8_t { LeftX, LeftY, LeftTrigger, RightTrigger };
// The scan code each pad input stands for; 0 for none.
using PadKeys = std::array<uint8_t, size_t(PadInput::Count)>;

struct SoundView {
    bool exists = false;
    bool loaded = false;
    std::string path;
    bool playing = false;
    bool looping = false;
    int starts = 0;   // how often it was started from the beginning
    float volume = 1; // the loudness (0..1) it was last started at
};

struct ParticleView {
    bool exists = false;
    bool visible = false;
    int alive = 0;
    TVector3 gravity;
    TVector3 emitterLocation; // of its first emitter
};

class Engine {
  public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The host. open() starts the backend (window, renderer, audio); false with a
    // message on standard error when it cannot. frame() runs one fixed step: input,
    // the init callback on the first frame after open(), the run callback, render.
    struct Callbacks {
        std::function<void()> init, run, exit;
    };
    void setCallbacks(Callbacks callbacks);
    bool open();
    void frame();
    // What close() does with the sound device. Closing it waits out the device's current
    // period (tens of milliseconds); a process about to end leaves that to its end, unless
    // a new copy is about to open the device.
    enum class SoundDevice { Close, LeaveToProcessEnd };
    // Runs the exit callback once and shuts the backend down.
    void close(SoundDevice device = SoundDevice::Close);
    bool exitRequested() const;
    // Runs frames at the iFrqSet step against the clock until iExit or close;
    // between frames calls `between` (the form's timers and window events).
    void runLoop(const std::function<void()>& between);
    // One pass of that loop at the clock's time: the steps that are due, then one drawing
    // between the last two. runLoop calls it once per displayed frame; a test or a
    // benchmark may call it at the refresh times of a display it simulates.
    void pump();

    // Input, fed by the SDL backend or by tests and replays.
    void keyDown(int scanCode);
    void keyUp(int scanCode);
    // The system repeats a held key (no stroke; the text it types for it is dropped).
    void keyRepeat(int scanCode);
    // A replayed frame says whether the key went down in it: iKeyClick answers so until the
    // next frame reads the input, whatever came in meanwhile.
    void setKeyClicked(int scanCode, bool clicked);
    // Text the system typed (UTF-8): the text of the key that went down just before, or a
    // stroke of its own.
    void textInput(const std::string& text);
    void mouseMove(float x, float y); // 0..1 across and down the view
    void mouseClick(int button);
    // Game controllers by an id of the caller's choosing: the SDL backend's, or a test's
    // virtual pads. Sticks run -1..1 (right and down positive), triggers 0..1. A press
    // stands for the key its input stood for when it went down, until it is let go; the
    // last pad used is the one that counts.
    void padAdded(int pad);
    void padRemoved(int pad);
    void padButton(int pad, PadInput input, bool down);
    void padAxis(int pad, PadAxis axis, float value);
    void setPadKeys(const PadKeys& keys);
    int padCount() const;

    // Loudness 0..1 of the sound effects and of the music.
    void setVolumes(float effects, float music);
    float effectsVolume() const;
    float musicVolume() const;

    // Window (SDL backend; the headless one keeps the state only). The state follows what
    // the window system reports: a minimize or restore asked for may be ignored by it.
    std::vector<WindowEvent> takeWindowEvents();
    WindowState windowState() const;
    void minimizeWindow();
    void restoreWindow();
    // Opens the window minimized; set before the engine opens.
    void openMinimized(bool minimized);
    // A window event as the window system reports it (the SDL backend's, or a test's).
    void reportWindowEvent(WindowEvent::Kind kind);
    // Headless: whether the stand-in window manager carries out minimize and restore
    // requests, reporting them as a real one does, or ignores them (tiling managers).
    void honourWindowRequests(bool honour);
    bool fullscreen() const;
    // The window's size (in the desktop's units) when it is neither maximized nor full
    // screen: set before open() to open it so, read after to keep the player's choice.
    using WindowSize = engine::WindowSize;
    void setWindowSize(WindowSize size);
    WindowSize windowSize() const;

    // The game's clock (GetTickCount) reads `ticks` until released with nothing: a piece of
    // work outside a step sees one time from its start to its end, and a replay gives each
    // of its frames the time it was recorded at. The pacing of steps keeps to the real clock.
    void holdTicks(std::optional<uint32_t> ticks);
    std::optional<uint32_t> heldTicks() const;
    // What GetTickCount reads now.
    uint32_t ticks() const;

    // Read-back.
    Clock& clock();
    uint64_t frameCount() const;
    float frameStep() const; // the iFrqSet period in seconds
    SpriteView sprite(Handle h) const;
    std::vector<Handle> spriteHandles() const; // in creation order
    std::vector<Handle> drawOrder() const;     // visible sprites, back to front
    std::vector<PrintView> prints() const;
    SoundView sound(Handle h) const;
    ParticleView particle(Handle h) const;
    std::string texturePath(Handle texture) const;
    TextureView texture(Handle texture) const;
    bool fontLoaded(Handle font) const;
    bool meshLoaded(Handle sprite) const;
    int textureCount() const; // live textures
    int spriteCount() const;  // live sprites
    TVector3 cameraLocation() const;
    // How far a drawing now moves everything (iViewShake), in world units.
    TVector2 viewShake() const;
    int imageDecodes() const; // files decoded so far (each path once)
    // Called after every drawn frame and every iRender, e.g. to watch a loading bar.
    void setRenderObserver(std::function<void()> observer);
    // Called at the start of every fixed step, before its input is read: a test presses
    // keys keyed to the step, however the display loop runs the steps.
    void setStepObserver(std::function<void()> observer);
    // Lets go of the pixels and uploads of every texture these hidden sprites may show (a
    // screen that is gone, a picture that waits for the next level): they are decoded again
    // when next drawn. Visible sprites keep theirs. What the game sees is unchanged.
    void letGoOfPictures(std::span<const Handle> sprites);
    // The same for textures no visible sprite shows (a loading bar's other steps).
    void letGoOfTextures(std::span<const Handle> textures);
    // The effects as a newly made engine has them: no particle in the air (the systems and
    // emitters stay), the particles' random draws from their start, no view shake. A
    // replay that reads a saved game back, as a restarted copy of the program did, draws
    // what that copy drew.
    void startEffectsAfresh();
    // Pictures the first screens show, decoded on a worker from now on (the window opens
    // meanwhile). Each is handed to the drawing that first shows it; those no drawing took by
    // the end of the first frame are let go. Headless draws nothing: it does nothing.
    void decodeAhead(const std::vector<std::string>& files);
    // Writes the current scene as an 800 x 600 PNG (software render); works headless.
    bool screenshot(const std::filesystem::path& file);
    // Draws the scene into the window as a frame does, with no step (a benchmark's drawing).
    void drawFrame();
    // The window's picture as last drawn, at the renderer's own pixels: right after a
    // drawing (a GPU's picture is gone once shown). Empty headless.
    PixelsView windowPixels() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    friend class EngineBinding;
    friend Impl& current();
};

// An error message in a box of the desktop's, for what the player must read before the
// program ends (another copy holds the save folder). False where there is no display to
// show it on, or it could not be shown.
bool ShowErrorBox(const std::string& title, const std::string& text);

// Holds the game's clock where it stands for a scope (nothing changes within a step, or
// inside another hold).
class TickHold {
  public:
    explicit TickHold(Engine& engine) : engine_(engine), previous_(engine.heldTicks()) {
        if (!previous_) engine_.holdTicks(engine_.ticks());
    }
    ~TickHold() { engine_.holdTicks(previous_); }
    TickHold(const TickHold&) = delete;
    TickHold& operator=(const TickHold&) = delete;

  private:
    Engine& engine_;
    std::optional<uint32_t> previous_;
};

// Binds an engine to the calling thread for the i* operations during its lifetime.
class EngineBinding {
  public:
    explicit EngineBinding(Engine& engine);
    ~EngineBinding();
    EngineBinding(const EngineBinding&) = delete;
    EngineBinding& operator=(const EngineBinding&) = delete;

  private:
    Engine* previous_;
};

} // namespace engine
