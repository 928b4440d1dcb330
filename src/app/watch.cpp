#include "app/watch.h"

#include "core/controls.h"
#include "core/files.h"
#include "core/keys.h"
#include "core/play_keys.h"
#include "core/settings_file.h"
#include "scores/http_fetch.h"
#include "scores/score_request.h"
#include "view/hud.h"
#include "view/image_cache.h"
#include "view/shown_replay.h"
#include "view/stage.h"
#include "world/run_file.h"
#include "world/run_replay.h"
#include "world/world.h"

#include <iostream>

namespace {

constexpr int kFastFrames = 4;

// The recording's bytes from its file or its address; nothing, with the reason said, when
// they cannot be had.
std::optional<std::vector<uint8_t>> Fetch(const std::string& source) {
    if (source.starts_with("http://") || source.starts_with("https://")) {
        std::string why;
        if (!scores::ParseServiceUrl(source, &why)) {
            std::cerr << "korvanta: " << why << "\n";
            return std::nullopt;
        }
        scores::HttpFetcher http;
        const auto body = http.Get(source, {std::chrono::milliseconds(5000),
                                            std::chrono::milliseconds(30000), kRunMostFileBytes});
        if (!body) {
            std::cerr << "korvanta: the recording could not be fetched from " << source << "\n";
            return std::nullopt;
        }
        return std::vector<uint8_t>(body->begin(), body->end());
    }
    auto bytes = ReadFileBytes(source, kRunMostFileBytes);
    if (!bytes) std::cerr << "korvanta: cannot read the recording " << source << "\n";
    return bytes;
}

// The watcher's screen: the world as the rules leave it, the HUD's lines, and a line of its
// own at the bottom.
class Watch {
  public:
    Watch(Stage& world, const RunFile& run) : w_(world), run_(run), shown_(world) {}

    void Start() {
        iEscEnable(0);
        PrepareWorld(w_);
        LoadSounds(w_);
        w_.Assets.MainFont = iFontCreate("data/_font/Haettenschweiler.wid", w_.Assets.MainCamera);
        w_.Assets.GameMusic = iSoundOggCreate("sound/Game.ogg", 0, 0);
        if (w_.Settings.MusicOn == 1) iSoundPlay(w_.Assets.GameMusic, -1);
        iFrqSet(kRunFrameMs / 1000.0f);
        replay_.emplace(w_, run_, &shown_);
    }

    void Step() {
        if (iKeyClick(scan::Esc)) {
            iExit();
            return;
        }
        if (EitherClicked(scan::P, scan::Space) || iKeyClick(scan::Pause)) paused_ = !paused_;
        if (EitherClicked(scan::F, scan::Tab)) fast_ = !fast_;
        for (int i = 0; i < (fast_ ? kFastFrames : 1) && !paused_ && !replay_->Ended(); ++i)
            replay_->Frame();
        Draw();
    }

    // Once the engine has started it.
    bool Started() const { return replay_.has_value(); }
    const RunReplay& Replay() const { return *replay_; }

  private:
    void Draw() {
        const Handle font = w_.Assets.MainFont;
        iPrintsHide();
        PrintHudLines(w_);
        iPrintColorSet(1, 0.85f, 0.3f, 1);
        if (replay_->Ended()) {
            iPrintCentered("Replay over: " + replay_->Verdict().Text(), {0, 1}, {0.6f, 0.6f}, 0.1f,
                           font, 0);
            iPrintCentered("Score " + std::to_string(w_.Game.GetScore()) + "   -   Esc leaves",
                           {0, -0.5f}, {0.45f, 0.45f}, 0.1f, font, 0);
        } else if (replay_->LevelDue()) {
            iPrintCentered("Level " + std::to_string(w_.Game.GetLevel() + 1), {0, 0}, {1, 1}, 0.1f,
                           font, 0);
        }
        std::string line = "REPLAY";
        if (paused_) line += "  -  PAUSED";
        if (fast_) line += "  -  x4";
        line += "     P pause   F faster   Esc leave";
        iPrint(line, {-12.5f, -10.4f}, {0.42f, 0.42f}, 0.1f, font);
        iPrintColorSet(1, 1, 1, 1);
    }

    Stage& w_;
    const RunFile& run_;
    ShownReplay shown_;
    std::optional<RunReplay> replay_;
    bool paused_ = false, fast_ = false;
};

} // namespace

int WatchRecording(const WatchConfig& c) {
    const auto bytes = Fetch(c.source);
    if (!bytes) return 1;
    const RunFileRead read = DecodeRunFile(*bytes);
    if (!read.run) {
        std::cerr << "korvanta: " << c.source
                  << " is not a recording the game can play: " << read.error << "\n";
        return 1;
    }
    if (read.run->version != KORVANTA_VERSION) {
        std::cerr << "korvanta: " << c.source << " was recorded by Korvanta " << read.run->version
                  << "; this is " << KORVANTA_VERSION << ", whose rules may differ\n";
        return 1;
    }
    const std::optional<TSettings> settings = ReadSettingsFile(c.saveRoot / "data/settings.dat");
    engine::ManualClock stepped;
    StageConfig config;
    config.engine.backend = c.backend;
    config.engine.assetRoot = c.assetRoot;
    config.engine.title = "Korvanta - replay";
    config.engine.fullscreen = c.windowed.value_or(settings ? settings->Windowed : 1) == 0;
    if (c.backend == engine::Backend::Headless) config.engine.clock = &stepped;
    config.saveRoot = c.saveRoot;
    // Watching writes nothing of the player's.
    config.files = &NoWrites();
    config.seed = read.run->seed;
    Stage world(config);
    if (settings) world.Settings = *settings;
    if (auto controls = ReadControlsFile(c.saveRoot / kControlsFile))
        ApplyVolumes(world.engine, *controls);

    Watch watch(world, *read.run);
    uint64_t frames = 0;
    world.engine.setCallbacks({[&watch] { watch.Start(); },
                               [&] {
                                   watch.Step();
                                   if (c.frames && ++frames >= *c.frames) iExit();
                               },
                               [] {}});
    if (c.backend == engine::Backend::Headless) {
        // As fast as it goes, to the end.
        while (!world.engine.exitRequested() && !(watch.Started() && watch.Replay().Ended())) {
            stepped.advance(kRunFrameMs);
            world.engine.frame();
        }
    } else {
        world.engine.runLoop([&world] {
            for (const auto& e : world.engine.takeWindowEvents())
                if (e.kind == engine::WindowEvent::Close) iExit();
        });
    }
    if (!c.screenshot.empty() && !world.engine.screenshot(c.screenshot))
        std::cerr << "korvanta: cannot write the screenshot " << c.screenshot.string() << "\n";
    if (!watch.Started()) {
        std::cerr << "korvanta: the replay could not start\n";
        return 1;
    }
    const RunReplay& replay = watch.Replay();
    std::cout << "korvanta: the replay "
              << (replay.Ended() ? "ended: " + replay.Verdict().Text() : std::string("was left"))
              << ", score " << world.Game.GetScore() << ", level " << world.Game.GetLevel() << ", "
              << replay.Frames() << " frames\n";
    world.engine.close();
    return 0;
}
