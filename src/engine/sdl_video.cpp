#include "engine/keymap.h"
#include "engine/maximize_filter.h"
#include "engine/render.h"
#include "engine/video.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace engine {
namespace {

// The logical view in pixels. Rendering, pointer input and mouse warping all scale by these two
// numbers, so they have to stay in step with the 800 x 600 that the glyph quads are laid out for.
constexpr int kViewW = 800, kViewH = 600;

class SdlVideo : public Video {
  public:
    // Tears down in reverse order of creation. The scene goes first because its textures belong to
    // the renderer, and the pads are closed before their subsystem quits. Each step checks what
    // exists, so this also cleans up after an open() that failed partway.
    ~SdlVideo() override {
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(Engine::Impl& e) override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::cerr << "Cannot start the video: " << SDL_GetError() << "\n";
            return false;
        }
        started_ = true;
        // Without pads the game plays on: the keyboard is enough. SDL reads
        // SDL_GAMECONTROLLERCONFIG and its own mapping database here, and reports the pads
        // already plugged in as added devices. It passes on pad presses only while one of
        // our windows has the keyboard focus, so a pad moves nothing behind another program.
        padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // On a high-DPI screen the renderer draws at the screen's own pixels; the logical
        // size still letterboxes the 800 x 600 view into whatever the window is.
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (e.config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (e.config.startMinimized) flags |= SDL_WINDOW_MINIMIZED;
        window_ =
            SDL_CreateWindow(e.config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             e.windowSize.width, e.windowSize.height, flags);
        if (!window_) {
            std::cerr << "Cannot open the window: " << SDL_GetError() << "\n";
            return false;
        }
        setRenderHints();
        Uint32 rflags = e.config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::cerr << "Cannot create the renderer: " << SDL_GetError() << "\n";
            return false;
        }
        SDL_RenderSetLogicalSize(renderer_, kViewW, kViewH);
        // Typed text comes as the system types it (its layout, Shift, dead keys), in order.
        SDL_StartTextInput();
        scene_ = std::make_unique<SceneRenderer>(renderer_, false);
        e.windowState = e.config.startMinimized ? WindowState::Minimized : WindowState::Normal;
        minimizeWhenShown_ = e.config.startMinimized;
        return true;
    }

    void poll(Engine::Impl& e) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN) inUse(e);
            switch (ev.type) {
            case SDL_QUIT:
                e.reportWindow(WindowEvent::Close);
                break;
            case SDL_KEYDOWN:
                if (ev.key.repeat)
                    e.input.repeatKey();
                else
                    key(e, ev.key.keysym.scancode, true);
                break;
            case SDL_TEXTINPUT:
                // Comes right after the key press that typed it.
                e.input.typeText(ev.text.text);
                break;
            case SDL_KEYUP:
                key(e, ev.key.keysym.scancode, false);
                break;
            case SDL_MOUSEMOTION:
                mouse(e, ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
                mouse(e, ev.button.x, ev.button.y);
                if (ev.button.button == SDL_BUTTON_LEFT) e.input.mousePending[0] = true;
                if (ev.button.button == SDL_BUTTON_RIGHT) e.input.mousePending[1] = true;
                if (ev.button.button == SDL_BUTTON_MIDDLE) e.input.mousePending[2] = true;
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e, ev.window.event);
                keepNormalSize(e);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (pads_.count(id))
                        SDL_GameControllerClose(pad);
                    else
                        pads_[id] = pad;
                    e.pads.added(id);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                }
                e.pads.removed(e.input, ev.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto input = padInput(ev.cbutton.button))
                    e.pads.button(e.input, ev.cbutton.which, *input,
                                  ev.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (auto axis = padAxis(ev.caxis.axis))
                    e.pads.axis(e.input, ev.caxis.which, *axis, float(ev.caxis.value) / 32767.0f);
                break;
            default:
                break;
            }
        }
    }

    void present(Engine::Impl& e, bool atOnce) override {
        // Returning here leaves the time of the last loading picture as it was.
        if (e.windowState == WindowState::Minimized) return;
        // Loading pictures sooner than the display's next refresh after the last one would
        // never be seen, and drawing them held up the work they show the progress of. The
        // first of a run is always drawn: the loading screen itself.
        if (atOnce && lastLoadingPicture_ &&
            e.clock->preciseMs() - *lastLoadingPicture_ < displayPeriodMs())
            return;
        scene_->draw(e);
        // The loading bar's steps each waited a whole refresh for nothing: the work they
        // show the progress of waited with them.
        const bool unsynced = atOnce && e.config.vsync && SDL_RenderSetVSync(renderer_, 0) == 0;
        SDL_RenderPresent(renderer_);
        if (unsynced) SDL_RenderSetVSync(renderer_, 1);
        // Taken after the picture is shown; a skipped one never gets here, so the wait counts from
        // the last picture seen. At 60 Hz the period is about 16.7 ms: after one shown at 100 ms,
        // one at 110 is skipped and one at 117 is drawn. An ordinary drawing clears the time, so
        // the next loading picture starts a new run.
        lastLoadingPicture_ = atOnce ? std::optional(e.clock->preciseMs()) : std::nullopt;
    }

    // Asks the renderer itself and not the configuration, because the software fallback is created
    // without the vsync flag.
    bool presentWaitsForDisplay() const override {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC);
    }

    double displayPeriodMs() const override {
        SDL_DisplayMode mode;
        // SDL gives a refresh rate of 0 when it does not know it; the base class's 60 Hz period
        // then stands in. A 144 Hz display gives about 6.9 ms.
        if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
            return 1000.0 / mode.refresh_rate;
        return Video::displayPeriodMs();
    }

    // Takes fractions of the view, the same scale mouse() stores: (0.5, 0.5) is view pixel (400,
    // 300), which SDL then turns into window coordinates, letterbox included.
    void warpMouse(float x, float y) override {
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(renderer_, x * kViewW, y * kViewH, &wx, &wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    void minimize() override { SDL_MinimizeWindow(window_); }
    void restore() override { SDL_RestoreWindow(window_); }
    int uploads() const override { return scene_ ? scene_->uploads() : 0; }

    PixelsView pixels() const override {
        PixelsView p;
        if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &p.width, &p.height) != 0) return {};
        // Read without the logical size's scaling: every pixel of the output as it is.
        int logicalW = 0, logicalH = 0;
        SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        p.argb.resize(size_t(p.width) * size_t(p.height));
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                               p.argb.data(), p.width * 4) == 0;
        SDL_RenderSetLogicalSize(renderer_, logicalW, logicalH);
        return read ? p : PixelsView{};
    }

  private:
    // Buttons without a case, such as the stick clicks, give nullopt, and poll() then drops the
    // event.
    static std::optional<PadInput> padInput(Uint8 button) {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadInput::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadInput::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadInput::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadInput::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadInput::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadInput::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadInput::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadInput::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadInput::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadInput::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadInput::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadInput::Right;
        default:
            return std::nullopt;
        }
    }

    // The right stick has no case here, so its motion is ignored.
    static std::optional<PadAxis> padAxis(Uint8 axis) {
        switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return std::nullopt;
        }
    }

    static void key(Engine::Impl& e, SDL_Scancode sc, bool down) {
        int code = directInputCode(sc);
        if (code <= 0) {
            e.input.uncodedKey();
            return;
        }
        e.input.setKey(size_t(code), down);
    }

    // With a logical size set, SDL reports the pointer in view pixels, letterbox removed.
    static void mouse(Engine::Impl& e, int x, int y) {
        // View pixels become fractions, so x = 200 gives 0.25. A pointer over the letterbox bars
        // falls outside the view and is clamped to its edge.
        e.input.mouseX = std::clamp(float(x) / kViewW, 0.0f, 1.0f);
        e.input.mouseY = std::clamp(float(y) / kViewH, 0.0f, 1.0f);
    }

    // The player types or clicks in a window thought to be minimized: a window manager
    // that minimizes nothing (a tiling one) left it up, and there it is in use.
    void inUse(Engine::Impl& e) {
        if (e.windowState != WindowState::Minimized) return;
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return;
        e.reportWindow(WindowEvent::Restore);
    }

    // The size the player gave the window, kept for the next start.
    void keepNormalSize(Engine::Impl& e) {
        constexpr Uint32 notNormal = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED |
                                     SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
        const Uint32 flags = SDL_GetWindowFlags(window_);
        // The filter is told of every state, normal or not, so this comes before the early return.
        // The size is stored only for a normal window; otherwise a maximized or full-screen size
        // would replace the player's own.
        maximizeFilter_.seen(flags & SDL_WINDOW_INPUT_FOCUS, !(flags & notNormal));
        if (flags & notNormal) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w > 0 && h > 0) e.windowSize = {w, h};
    }

    void windowEvent(Engine::Impl& e, Uint8 what) {
        switch (what) {
        case SDL_WINDOWEVENT_SHOWN:
            // Window managers drop a minimize asked for before the window is mapped (SDL
            // asks then); asked again now that it is shown, it goes down at once.
            if (minimizeWhenShown_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED))
                SDL_MinimizeWindow(window_);
            minimizeWhenShown_ = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            e.reportWindow(WindowEvent::Close);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            e.reportWindow(WindowEvent::Minimize);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // A maximize the window manager made on its own leaves the window letterboxed.
            if (maximizeFilter_.playersMaximize())
                e.reportWindow(WindowEvent::Maximize);
            else
                e.windowState = WindowState::Maximized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            e.reportWindow(WindowEvent::Restore);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.reportWindow(WindowEvent::FocusGained);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e.reportWindow(WindowEvent::FocusLost);
            break;
        default:
            break;
        }
    }

    bool started_ = false;
    bool padsStarted_ = false;
    std::map<int, SDL_GameController*> pads_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    MaximizeFilter maximizeFilter_;
    std::optional<double> lastLoadingPicture_; // when shown, if the last drawing was one
    bool minimizeWhenShown_ = false;           // opened minimized, not yet shown
};

} // namespace

// Only builds the object; SDL is not touched until open() is called.
std::unique_ptr<Video> makeSdlVideo() {
    return std::make_unique<SdlVideo>();
}

} // namespace engine
