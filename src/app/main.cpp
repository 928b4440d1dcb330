// The korvanta program: the command line, the form and its run.
#include "app/form.h"
#include "app/launcher.h"
#include "app/options.h"
#include "app/paths.h"
#include "app/player_transfer.h"
#include "app/program.h"
#include "app/run.h"
#include "app/save_lock.h"
#include "app/settings_files.h"
#include "app/stop_signals.h"
#include "app/watch.h"
#include "app/window_commands.h"
#include "core/desktop.h"
#include "core/files.h"
#include "core/input_recording.h"
#include "core/settings_file.h"
#include "shell/engine_init.h"
#include "shell/timers.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kBadUsage = 2;

int UsageError(const std::string& message) {
    std::cerr << "korvanta: " << message << "\nTry 'korvanta --help' for the options.\n";
    return kBadUsage;
}

std::filesystem::path ProgramFolder() {
    const auto exe = OwnExecutable();
    std::error_code ec;
    return exe.empty() ? std::filesystem::current_path(ec) : exe.parent_path();
}

uint32_t ClockSeed() {
    auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(now ^ (now >> 32) ^ (static_cast<uint64_t>(::getpid()) << 16));
}

bool WriteText(const std::filesystem::path& file, const std::string& text) {
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (WriteFileAtomic(file, bytes)) return true;
    std::cerr << "korvanta: cannot write " << file.string() << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv) {
    HoldStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const CommandLine& o = parsed.options;
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.version) {
        std::cout << "korvanta " << KORVANTA_VERSION << "\n";
        return 0;
    }

    FileLocations where = FindFileLocations(ProgramFolder(), o.dataDir, o.saveDir);
    if (!where.error.empty()) return UsageError(where.error);
    // Watching writes nothing, so it may run beside a game on the same folder.
    if (o.watch) {
        WatchConfig watch;
        watch.source = *o.watch;
        watch.assetRoot = where.assets;
        watch.saveRoot = where.saves;
        watch.backend = o.headless ? engine::Backend::Headless : engine::Backend::Sdl;
        watch.windowed = o.windowed;
        watch.frames = o.frames;
        watch.screenshot = o.screenshot;
        return WatchRecording(watch);
    }
    // Before any file is read or written: another copy on the same folder would overwrite
    // this one's files and this one its.
    std::optional<SaveFolderLock> lock = SaveFolderLock::Take(where.saves / "data");
    if (!lock) {
        const std::string text = "Korvanta is already running with the save folder " +
                                 (where.saves / "data").string() +
                                 ". Only one copy can use a save folder at a time.";
        std::cerr << "korvanta: " << text << "\n";
        engine::ShowErrorBox("Korvanta is already running", text);
        return 1;
    }
    if (!o.exportPlayer.empty()) return ExportPlayer(where.saves, o.exportPlayer);
    if (!o.importPlayer.empty()) return ImportPlayer(where.saves, o.importPlayer);

    std::optional<InputReplay> replay;
    if (!o.replay.empty()) {
        std::ifstream in(o.replay, std::ios::binary);
        if (!in) return UsageError("cannot read " + o.replay.string());
        std::stringstream text;
        text << in.rdbuf();
        auto recording = ParseRecording(text.str());
        if (!recording.error.empty()) return UsageError(o.replay.string() + ": " + recording.error);
        replay.emplace(std::move(recording.events));
    }
    if (!o.record.empty() && !WriteText(o.record, FormatRecording({})))
        return UsageError("cannot write the recording " + o.record.string());

    engine::ManualClock steppedClock(kFirstFrameTick);
    bool stepped = o.headless || replay;
    ProgramConfig config;
    config.backend = o.headless ? engine::Backend::Headless : engine::Backend::Sdl;
    config.assetRoot = where.assets;
    config.saveRoot = where.saves;
    config.clock = stepped ? &steppedClock : nullptr;
    config.seed = o.seed ? *o.seed : ClockSeed();
    // A fixed seed makes games of no player: their levels do not come from game numbers.
    config.playerGames = !o.seed;
    config.windowedOverride = o.windowed;
    if (o.scoreService) config.scoreService = *o.scoreService;
    uint8_t windowed = 1;
    if (o.windowed)
        windowed = *o.windowed;
    else if (auto settings = ReadSettingsFile(where.saves / "data/settings.dat"))
        windowed = settings->Windowed;
    config.fullscreen = windowed == 0;

    Program p(config);
    if (!o.record.empty()) p.Recorder.emplace();
    if (!FormCreate(p)) return 1;
    // Pictures' pixels come and go in blocks of a megabyte or more: each in a mapping of
    // its own goes back to the system when freed, where glibc's sliding thresholds would
    // soon keep them in the heap, whose holes stay resident. Only from here: the window's
    // renderer, made above, compiles its shaders faster on the ordinary heap, whose free
    // pages it left are given back now.
    constexpr int kOwnMappingFrom = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kOwnMappingFrom);
    malloc_trim(0);
    // Without a window nobody can bring a minimized copy back: it goes on at once.
    if (o.headless) FormActivate(p);
    if (o.start) StartGameAtLaunch(p, o.level.value_or(1));
    if (o.daily) StartDailyRunAtLaunch(p);

    RunControl control;
    control.maxFrames = o.frames;
    control.steppedClock = stepped ? &steppedClock : nullptr;
    control.pace = stepped && !o.headless;
    control.replay = replay ? &*replay : nullptr;
    RunForm(p, control);

    int status = 0;
    if (!p.DailyFailure.empty()) {
        std::cerr << "korvanta: the daily run cannot begin: " << p.DailyFailure << "\n";
        status = 1;
    }
    if (!o.screenshot.empty() && !p.engine.screenshot(o.screenshot)) {
        std::cerr << "korvanta: cannot write the screenshot " << o.screenshot.string() << "\n";
        status = 1;
    }
    if (!o.dumpState.empty() && !WriteText(o.dumpState, StateJson(p))) status = 1;
    if (p.Recorder && !WriteText(o.record, FormatRecording(p.Recorder->Events()))) status = 1;
    SaveWindowSize(p);
    // A new copy started next opens the sound device itself: it must find it closed.
    p.engine.close(StartsANewCopy(p) ? engine::Engine::SoundDevice::Close
                                     : engine::Engine::SoundDevice::LeaveToProcessEnd);
    // Every file is written: the new copy a restart starts takes the folder over.
    lock.reset();
    EndProgram(p, args);
    return status;
}
