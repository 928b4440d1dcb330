/*
 * Fetches a recording, decodes it and turns down one of another version before a Stage is made,
 * then plays it through a WatchScreen that the engine's callbacks drive. The first callback builds
 * the shared objects and creates the replay; the second reads the keys, advances the replay and
 * draws. Screen and replay work on one Stage, so the score, level and sprites shown are those the
 * replay has left there. Leaving only asks the engine to stop; the result is printed after its
 * loop has ended.
 */
#include "app/watch.h"

#include "core/controls.h"
#include "core/files.h"
#include "core/keys.h"
#include "core/play_keys.h"
#include "core/settings_file.h"
#include "menus/menu_common.h"
#include "scores/http_fetch.h"
#include "scores/score_request.h"
#include "view/hud.h"
#include "view/image_cache.h"
#include "view/prop_view.h"
#include "view/stage.h"
#include "view/world_ops.h"
#include "world/run_file.h"
#include "world/run_replay.h"
#include "world/world.h"

#include <iostream>

namespace {

// Faster play runs this many replay frames inside one drawn frame; the engine's rate stays as it
// is, so the watcher's keys are still read once per drawn frame.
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

// The legend at the foot of the view, in view pixels from its middle.
constexpr TVector2 kLegendAt{0, -11.25f * 25};
constexpr TVector2 kLegendScale{0.5f, 0.5f};

} // namespace

void WatchScreen::Start() {
    // Esc is read in Step and EndCardKeys instead, which go through Leave() so that leaving_ is
    // set as well.
    iEscEnable(0);
    PrepareWorld(w_);
    LoadSounds(w_);
    w_.Assets.MainFont = iFontCreate("data/_font/Haettenschweiler.wid", w_.Assets.MainCamera);
    w_.Assets.GameMusic = iSoundOggCreate("sound/Game.ogg", 0, 0);
    if (w_.Settings.MusicOn == 1) iSoundPlay(w_.Assets.GameMusic, -1);
    // One engine frame lasts as long as one frame of the run, so a single replay frame per Step
    // gives the speed it was played at.
    iFrqSet(kRunFrameMs / 1000.0f);
    card_.MakeSprites();
    // Comes last: it hides the card, whose sprites must exist, and fills replay_, which makes
    // Started() true for WatchRecording.
    Begin();
}

// The recording from its start, on the world as a new copy of the program has it.
void WatchScreen::Begin() {
    // Only when watching again; the first time replay_ is empty and the world is still as
    // PrepareWorld left it.
    if (replay_) {
        NewGame(w_);
        w_.Game.RenewHero();
        w_.engine.startEffectsAfresh();
    }
    replay_.emplace(w_, run_, &shown_);
    // A copy of the program that read its game back showed the whole world at once, or
    // nothing of it until the coming level's start when it was saved between two levels;
    // its effects began as a new engine's.
    replay_->OnReload([this](bool levelCleared) {
        w_.engine.startEffectsAfresh();
        if (levelCleared)
            HideGameSprites(w_);
        else
            ShowGameSprites(w_);
    });
    card_.Hide();
    // fast_ is not reset, so watching again goes on at the speed last chosen.
    paused_ = false;
}

// iExit only asks the engine to stop, so leaving_ keeps this Step from drawing and makes any later
// one return at once.
void WatchScreen::Leave() {
    leaving_ = true;
    iExit();
}

void WatchScreen::EndCardKeys() {
    if (iKeyClick(scan::Esc)) return Leave();
    // With two buttons, any direction means the other one, and clicks on both axes in one frame
    // toggle once. This is done before Enter is read, so an arrow and Enter in the same frame
    // answer with the newly lit button.
    if (EitherClicked(scan::Left, scan::Right) || EitherClicked(scan::Up, scan::Down))
        card_.Toggle();
    if (iKeyClick(scan::Enter)) {
        if (card_.Selected() == WatchEndCard::Again)
            Begin();
        else
            Leave();
    }
}

void WatchScreen::Step() {
    if (leaving_) return;
    if (card_.Shown()) {
        EndCardKeys();
    } else {
        if (iKeyClick(scan::Esc)) return Leave();
        if (EitherClicked(scan::P, scan::Space) || iKeyClick(scan::Pause)) paused_ = !paused_;
        if (EitherClicked(scan::F, scan::Tab)) fast_ = !fast_;
        // Ended() is tested before each frame: at four a time, a run that ends on the second
        // leaves the other two unplayed.
        for (int i = 0; i < (fast_ ? kFastFrames : 1) && !paused_ && !replay_->Ended(); ++i)
            // The fires burn in every frame the game showed its world in, as the game's
            // frame makes them burn after the world's update.
            if (replay_->Frame() && !replay_->LevelDue()) EmitFires(w_);
        // Reached once per showing, since the next Step takes the card's branch; Show() would
        // otherwise set the selection back to Again in every frame.
        if (replay_->Ended()) card_.Show();
    }
    if (!leaving_) Draw();
}

void WatchScreen::Draw() {
    const Handle font = w_.Assets.MainFont;
    // The texts are printed anew in each frame, so the last frame's are hidden first.
    iPrintsHide();
    PrintHudLines(w_);
    if (card_.Shown()) {
        const RunVerdict& verdict = replay_->Verdict();
        card_.Draw(verdict.Text(), verdict.kind == RunVerdict::Verified, w_.Game.GetScore(), font);
    } else if (replay_->LevelDue()) {
        // As the game's level caption.
        const std::string caption = "Level " + std::to_string(w_.Game.GetLevel() + 1);
        // Starting half the width left of 0 centres the caption: one 6 units wide starts at x =
        // -3.
        iPrint(caption, {-iTextWidth(caption, {1, 1}, 0.1f, font) / 2, 0}, {1, 1}, 0.1f, font);
    }
    std::string line = "REPLAY";
    if (card_.Shown())
        line += "     ENTER watch again   ESC leave";
    else
        line += std::string(paused_ ? "  -  PAUSED" : "") + (fast_ ? "  -  x4" : "") +
                "     P pause   F faster   ESC leave";
    menus::PrintCenteredOverRim(line, kLegendAt, kLegendScale, 1.0f, font, {1, 0.82f, 0.29f}, 2);
}

int WatchRecording(const WatchConfig& c) {
    const auto bytes = Fetch(c.source);
    if (!bytes) return 1;
    // The WatchScreen below keeps a reference to *read.run, so read has to live until the watching
    // is over.
    const RunFileRead read = DecodeRunFile(*bytes);
    if (!read.run) {
        std::cerr << "korvanta: " << c.source
                  << " is not a recording the game can play: " << read.error << "\n";
        return 1;
    }
    // Only the very same version passes; older and newer recordings are both refused.
    if (read.run->version != KORVANTA_VERSION) {
        std::cerr << "korvanta: " << c.source << " was recorded by Korvanta " << read.run->version
                  << "; this is " << KORVANTA_VERSION << ", whose rules may differ\n";
        return 1;
    }
    const std::optional<TSettings> settings = ReadSettingsFile(c.saveRoot / "data/settings.dat");
    // Declared before world, whose engine may be given its address, so that it is destroyed after
    // it.
    engine::ManualClock stepped;
    StageConfig config;
    config.engine.backend = c.backend;
    config.engine.assetRoot = c.assetRoot;
    config.engine.title = "Korvanta - replay";
    // The command line wins, then the settings, then 1. Without either the replay opens in a
    // window; with no command-line choice and Windowed 0 in the settings it is full screen.
    config.engine.fullscreen = c.windowed.value_or(settings ? settings->Windowed : 1) == 0;
    if (c.backend == engine::Backend::Headless) config.engine.clock = &stepped;
    config.saveRoot = c.saveRoot;
    // Watching writes nothing of the player's.
    config.files = &NoWrites();
    config.seed = read.run->seed;
    Stage world(config);
    // Has to be done before the first frame, because Start reads MusicOn from these settings.
    if (settings) world.Settings = *settings;
    if (auto controls = ReadControlsFile(c.saveRoot / kControlsFile))
        ApplyVolumes(world.engine, *controls);

    WatchScreen watch(world, *read.run);
    uint64_t frames = 0;
    world.engine.setCallbacks({[&watch] { watch.Start(); },
                               [&] {
                                   watch.Step();
                                   // Counts calls of Step, those while paused or on the card
                                   // included: with 3, the third call asks the engine to stop.
                                   if (c.frames && ++frames >= *c.frames) iExit();
                               },
                               [] {}});
    if (c.backend == engine::Backend::Headless) {
        // As fast as it goes, to the end card.
        while (!world.engine.exitRequested() && !(watch.Started() && watch.EndCard().Shown())) {
            // The clock moves only here, by exactly one frame of the run, so no real time is
            // waited for.
            stepped.advance(kRunFrameMs);
            world.engine.frame();
        }
    } else {
        world.engine.runLoop([&world] {
            for (const auto& e : world.engine.takeWindowEvents())
                if (e.kind == engine::WindowEvent::Close) iExit();
        });
    }
    // Done before close() below. A failure is only reported and does not change the return value.
    if (!c.screenshot.empty() && !world.engine.screenshot(c.screenshot))
        std::cerr << "korvanta: cannot write the screenshot " << c.screenshot.string() << "\n";
    // Replay() dereferences the optional, so an empty one must be turned away first.
    if (!watch.Started()) {
        std::cerr << "korvanta: the replay could not start\n";
        return 1;
    }
    const RunReplay& replay = watch.Replay();
    // The verdict shows only in this text; an invalid run that was watched still returns 0.
    std::cout << "korvanta: the replay "
              << (replay.Ended() ? "ended: " + replay.Verdict().Text() : std::string("was left"))
              << ", score " << world.Game.GetScore() << ", level " << world.Game.GetLevel() << ", "
              << replay.Frames() << " frames\n";
    world.engine.close();
    return 0;
}
