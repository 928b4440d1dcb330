// Writes the fuzzers' first inputs, each made by the game itself: it plays a city and a
// train level on the headless engine and keeps the saved games, the settings and restart
// records and the recording of its keys, and takes the font, mesh, DDS and sounds the
// asset generator made. Usage: fuzz_seeds BUILD_DIR OUT_DIR
#include "save_input.h"
#include "shell/loading_bar.h"
#include "shell/restart.h"

#include "app/form.h"
#include "app/program.h"
#include "app/settings_files.h"
#include "core/controls.h"
#include "core/input_recording.h"
#include "core/settings_file.h"
#include "menus/player_files.h"
#include "menus/table_ops.h"
#include "scores/codec.h"
#include "scores/game_numbers.h"
#include "scores/kept_upload.h"
#include "scores/player_key.h"
#include "scores/records_file.h"
#include "scores/result_file.h"
#include "scores/score_request.h"
#include "shell/engine_init.h"
#include "view/world_ops.h"
#include "world/level.h"
#include "world/savegame.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path out;

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(out / target);
    std::ofstream f(out / target / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Copy(const std::string& target, const fs::path& file) {
    Put(target, file.filename(), Slurp(file));
}

// The saved game in the folder, as the fuzzers take it: one file each, and the set packed.
void KeepSavedGame(const fs::path& data, const std::string& name) {
    // The recording goes to the fuzzer of recordings; the set fuzzer gets it too.
    const char* targets[kSaveFileCount] = {"save_game", "save_bp",   "save_fp", "save_bld",
                                           "save_vgn",  "save_fpt",  "save_e",  "save_hero",
                                           "run_file",  "save_kept", "save_bon"};
    SaveFileSet files;
    for (size_t i = 0; i < kSaveFileCount; ++i) {
        const fs::path file = data / kSaveFileNames[i];
        if (!fs::exists(file)) continue;
        files[i] = Slurp(file);
        std::vector<uint8_t> seed = *files[i];
        if (i == kRunDat) seed.insert(seed.begin(), 0); // a whole file (fuzz/run_file.cpp)
        Put(targets[i], name, seed);
    }
    Put("save_set", name, PackSaveFiles(files));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUILD_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path build = argv[1];
    out = argv[2];
    const fs::path root =
        fs::temp_directory_path() / ("korvanta_seeds_" + std::to_string(::getpid()));
    fs::create_directories(root / "data");

    engine::ManualClock clock;
    ProgramConfig config;
    config.assetRoot = build;
    config.saveRoot = root;
    config.clock = &clock;
    config.seed = 19;
    auto program = std::make_unique<Program>(config);
    Program& P = *program;
    P.Recorder.emplace();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(15);
            P.engine.frame();
            BetweenFrames(P, P.FrameTick);
        }
    };
    if (!FormCreate(P)) return 1;
    frames(2);
    Copy("settings", root / "data/settings.dat");
    Copy("records", root / "data/records.dat");
    Copy("controls", root / "data/controls.dat");
    // Keys of a player's own, and a few rebinding steps after them.
    TControls own = DefaultControls();
    BindKey(own, caFire, 0, 33);   // F
    BindKey(own, caCharge, 0, 45); // X, taken from the second slot
    own.MusicLevel = 3;
    auto bound = EncodeControls(own);
    for (uint8_t b : {5, 1, 29, 0, 0, 205, 7, 1, 57}) bound.push_back(b);
    Put("controls", "bound", bound);
    P.MainMenuObj.ChooseStart();
    frames(2);
    // A little walking and shooting, so the records are not all at their starting values.
    for (int scan : {205, 29, 200}) {
        P.engine.keyDown(scan);
        frames(40);
        P.engine.keyUp(scan);
        frames(5);
    }
    if (!SaveGameInProgress(P)) return 1;
    KeepSavedGame(root / "data", "city");
    // A result at the top of the table under a name of full length, and what the game
    // sends for it, encoded as it goes on the wire.
    const int32_t score = P.Game.GetScore();
    P.Game.SetScore(2'000'000'000);
    P.EntryPosition = HighScorePosition(P);
    if (!StoreResultInTable(P, "Kowalczykk")) return 1;
    Put("records", "entered", Slurp(root / "data/records.dat"));
    const std::string sent = scores::EncodeText(
        scores::SubmissionText("Kowalczykk", P.Game.GetScore(), std::string(32, 'f'), "Peru"));
    Put("submission", "sent", {sent.begin(), sent.end()});
    // The same result kept across a restart in the death wait, behind the byte that picks
    // each end screen in turn.
    P.RecordInputMenuObj.NameLength = 10;
    std::copy_n("Kowalczykk", 10, P.RecordInputMenuObj.NameLine.begin());
    const uint8_t playing = P.GameState();
    P.ChangeState(gsHeroDead);
    {
        // The player's files and the service's answers, each behind the byte that picks its
        // reader (fuzz/player_files.cpp).
        const auto tagged = [](uint8_t reader, std::span<const uint8_t> bytes) {
            std::vector<uint8_t> input{reader};
            input.insert(input.end(), bytes.begin(), bytes.end());
            return input;
        };
        const auto text = [&](uint8_t reader, const std::string& s) {
            return tagged(reader, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
        };
        const auto key = scores::PlayerKey::Make();
        if (!key) return 1;
        const GameNumber number{907, 1767225600, {}};
        const auto run = Slurp(root / "data/last.krun");
        const std::string digest = scores::RunDigest(run);
        const std::string inf = scores::EncodeText(scores::SubmissionText("Ada", 5, "p", "Peru"));
        Put("player_files", "key", tagged(0, key->Encode()));
        Put("player_files", "number", tagged(1, scores::EncodeKeptNumber({key->Public(), number})));
        Put("player_files", "upload", tagged(2, scores::EncodeKeptUpload({"p", run, digest})));
        Put("player_files", "submission",
            text(3, inf + scores::SignedFields(*key, number, digest,
                                               scores::SubmissionSigningText("Ada", 5, "Peru", "p",
                                                                             digest, number))));
        Put("player_files", "number_reply", text(4, "OK|907|1767225600|" + std::string(128, 'a')));
        Put("player_files", "run_state", text(5, "OK|verified"));
        // The world view's and the daily run's (fuzz/world_board.cpp).
        Put("world_board", "week",
            text(0,
                 R"({"period":"week","view":"best","country":"","archives":{"day":)"
                 R"("2027-01-04"},"results":[{"rank":1,"name":"Ada","country":"Peru",)"
                 R"("score":4200,"date":"2027-01-05","check":"verified","run":"/runs/7.krun",)"
                 R"("player":"ab"},{"rank":2,"name":"B\u00f6b","score":9,"check":"pending"}]})"));
        Put("world_board", "daily_reply",
            text(1,
                 "OK|2027-01-05|3735928559|907|1767225600|" + std::string(128, 'a') + "|ranked"));
        const auto daily = scores::EncodeKeptDaily(
            {key->Public(), {number, "2027-01-05", 3735928559u, true}, false});
        Put("world_board", "daily_kept", tagged(2, daily));
    }

    if (!WriteRestartRecord(P, 1)) return 1;
    P.ChangeState(playing);
    const auto result = Slurp(root / "data/result.dat");
    fs::remove(root / "data/result.dat");
    for (uint8_t screen = 0; screen < 5; ++screen) {
        std::vector<uint8_t> input{screen};
        input.insert(input.end(), result.begin(), result.end());
        Put("result", "screen" + std::to_string(screen), input);
    }
    P.Game.SetScore(score);
    ClearLevel(P);
    P.Game.SetLevel(2);
    StartLevel(P, [&P] { NextBarStep(P); });
    P.ChangeState(gsPlaying);
    frames(30);
    if (!SaveGameInProgress(P)) return 1;
    KeepSavedGame(root / "data", "train");
    Put("save_journal", "city", EncodeSaveJournal(0xEF));
    Put("save_journal", "train", EncodeSaveJournal(0xF7));
    Put("save_journal", "recorded", EncodeSaveJournal(0x1EF));
    // A game that ended: the recording the service replays.
    P.engine.keyDown(1);
    frames(1);
    P.engine.keyUp(1);
    P.ExitMenuObj.Answer(dcYes);
    {
        // The three ways the fuzzer takes it (fuzz/run_file.cpp).
        const auto file = Slurp(root / "data/last.krun");
        std::vector<uint8_t> whole{0};
        whole.insert(whole.end(), file.begin(), file.end());
        Put("run_file", "whole", whole);
        std::vector<uint8_t> unsummed{1};
        unsummed.insert(unsummed.end(), file.begin(), file.end() - 4);
        Put("run_file", "unsummed", unsummed);
        std::vector<uint8_t> ops{2};
        const auto& played = P.Run.Run().ops;
        ops.insert(ops.end(), played.begin(), played.end());
        Put("run_file", "ops", ops);
    }

    if (!WriteRestartRecord(P, 1)) return 1;
    Copy("restart", root / "data/boss.dat");
    P.Settings.Windowed = 0;
    if (!WriteSettings(P, P.Settings)) return 1;
    Put("settings", "fullscreen", Slurp(root / "data/settings.dat"));
    const std::string replay = FormatRecording(P.Recorder->Events());
    Put("replay", "play", {replay.begin(), replay.end()});

    for (engine::Engine::WindowSize size : {engine::Engine::WindowSize{}, {1920, 1440}}) {
        const auto bytes = EncodeWindowSize(size);
        Put("window_size", std::to_string(size.width), {bytes.begin(), bytes.end()});
    }
    Copy("font", build / "data/_font/Haettenschweiler.wid");
    Copy("mesh", build / "data/sprite.x");
    Copy("dds", build / "data/particle.dds");
    Copy("audio_length", build / "sound/hit.WAV");
    for (const auto& e : fs::directory_iterator(build / "sound"))
        if (e.path().extension() == ".ogg") {
            Copy("audio_length", e.path());
            break;
        }
    program.reset();
    fs::remove_all(root);
    return 0;
}
