// The player's side of docs/players.md with the real program, screens and online client,
// against a service on the loopback address that speaks it: the key made at the first start
// and kept, game numbers asked for ahead and taken by each new game (or one of the game's
// own, offline), the seed derived from them, signed results, another name typed when the
// service refuses one, recordings kept until the service has them, and the word on whether
// a recording was verified.
#include "core/files.h"
#include "core/hex.h"
#include "menus/player_games.h"
#include "menus/record_input_menu.h"
#include "scores/game_numbers.h"
#include "scores/kept_upload.h"
#include "scores/player_key.h"
#include "world/game_origin.h"
#include "world/last_run.h"
#include "world/run_file.h"

#include "scores/game_end_fixture.h"
#include "scores/player_service.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>
#include <span>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Player : public GameEndFixture {
  protected:
    Player() : GameEndFixture("korvanta_player") {}

    void SetUp() override {
        GameEndFixture::SetUp();
        playerGames = true;
        Start();
    }

    void Start() {
        Restart(service.Url());
        P->OnlineClient.statePause = 20ms;
    }

    fs::path File(const std::string& name) const { return saveRoot / name; }

    // Frames, with a little time for the client's thread, until `done` holds.
    // At least `limit` frames, and on a loaded machine for as long as 10 s: the online
    // client's thread and the service answer in real time, not in frames.
    bool FramesUntil(const std::function<bool()>& done, int limit = 400) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (int i = 0; !done() && (i < limit || std::chrono::steady_clock::now() < deadline);
             ++i) {
            Frame();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    bool NumberKept() {
        return FramesUntil([this] { return fs::exists(File(scores::kGameNumberFile)); });
    }

    PlayerPublicKey Key() const { return P->Player->Public(); }

    // The main menu's Start, then GAME: the game begins at once.
    void NewGame() { StartAGame(); }

    std::vector<fs::path> KeptUploads() {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(File(scores::kOutboxFolder), ec))
            files.push_back(e.path());
        return files;
    }

    std::vector<uint8_t> LastRunBytes() {
        return ReadFileBytes(File(kLastRunFile), kRunMostFileBytes)
            .value_or(std::vector<uint8_t>{});
    }

    PlayerService service;
};

TEST_F(Player, TheFirstStartMakesAKeyReadableByThePlayerAloneAndKeepsIt) {
    ASSERT_TRUE(P->Player);
    const auto file = File(scores::kPlayerKeyFile);
    const auto bytes = ReadFileBytes(file, 100);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 69u);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "KPLR");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const PlayerPublicKey first = Key();

    Start();
    EXPECT_EQ(Key(), first) << "the same player at the next start";
    EXPECT_EQ(ReadFileBytes(file, 100), bytes);

    // A damaged key is set aside and replaced, and the player is told.
    auto damaged = *bytes;
    damaged[40] ^= 1;
    ASSERT_TRUE(WriteFileAtomic(file, damaged));
    testing::internal::CaptureStderr();
    Start();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("player.key is damaged"),
              std::string::npos);
    ASSERT_TRUE(P->Player);
    EXPECT_NE(Key(), first);
    EXPECT_EQ(ReadFileBytes(fs::path(file.string() + ".bad"), 100), damaged);
    Frame();
    EXPECT_TRUE(Shows("Your player key was damaged: a new one was made"));
}

TEST_F(Player, ANumberIsAskedForAheadAndEachGameTakesTheOneKept) {
    ASSERT_TRUE(NumberKept());
    const auto kept = scores::DecodeKeptNumber(
        *ReadFileBytes(File(scores::kGameNumberFile), scores::kGameNumberFileSize));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->player, Key());
    EXPECT_EQ(service.NumbersIssued(), 1);

    NewGame();
    const RunFile& run = P->Run.Run();
    EXPECT_EQ(run.origin.origin, RunOrigin::Issued);
    EXPECT_EQ(run.origin.player, Key());
    EXPECT_EQ(run.origin.number, kept->number);
    EXPECT_EQ(run.seed, GameSeedOf(Key(), kept->number));
    EXPECT_EQ(P->Game.GameSeed, run.seed);
    // Taken, and the next one asked for and kept in its place.
    ASSERT_TRUE(NumberKept());
    EXPECT_EQ(service.NumbersIssued(), 2);
    const auto next = scores::DecodeKeptNumber(
        *ReadFileBytes(File(scores::kGameNumberFile), scores::kGameNumberFileSize));
    ASSERT_TRUE(next);
    EXPECT_NE(next->number.number, kept->number.number);

    // The kept number is there for the next start too.
    Start();
    EXPECT_EQ(P->KeptNumber, next);
    EXPECT_EQ(service.NumbersIssued(), 2) << "none asked for while one is kept";
}

// With no number kept and none coming (a service that does not answer, or is down), a new
// game begins at once with one of its own.
TEST_F(Player, WithoutANumberAGameBeginsAtOnceOffline) {
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "service down" : "service silent");
        fs::remove(File(scores::kGameNumberFile));
        service.GoDown(down);
        // The silent one holds every request until the test ends.
        Restart(down ? service.Url() : GameEndFixture::service.Url());
        const auto before = static_cast<uint64_t>(std::time(nullptr));
        NewGame();
        EXPECT_NE(P->GameState(), gsMainMenu) << "the game did not wait";
        const GameOrigin& o = P->Run.Run().origin;
        EXPECT_EQ(o.origin, RunOrigin::Offline);
        EXPECT_EQ(o.player, Key());
        EXPECT_LT(o.number.number, uint64_t{1} << 53);
        EXPECT_GE(o.number.issued, before);
        EXPECT_EQ(o.number.service, ServiceSignature{});
        EXPECT_EQ(P->Run.Run().seed, GameSeedOf(o.player, o.number));
    }
    service.GoDown(false);
}

TEST_F(Player, AResultGoesSignedItsRecordingFollowsAndThePlayerHearsItWasVerified) {
    ASSERT_TRUE(NumberKept());
    const GameNumber number = P->KeptNumber->number;
    service.VerifyAfter(1);
    PlayToTheEnd(2500);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto ranked = service.Ranked();
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].pk, HexOf(Key())) << "the service checked the player's signature";
    EXPECT_EQ(ranked[0].game, number.number);
    EXPECT_FALSE(ranked[0].offline);
    const auto run = LastRunBytes();
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(ranked[0].digest, scores::RunDigest(run));
    ASSERT_TRUE(FramesUntil([&] { return !service.Uploads().empty(); }));
    EXPECT_EQ(service.Uploads()[0].digest, ranked[0].digest)
        << "the recording of the digest signed";
    ASSERT_TRUE(FramesUntil([&] { return Shows("Result sent: world rank 1, run verified"); }));
    EXPECT_TRUE(KeptUploads().empty()) << "the service has it: nothing kept";

    // Of the key, only the public half ever left: its secret seed is in nothing sent, as
    // bytes or in hexadecimal.
    const auto file = ReadFileBytes(File(scores::kPlayerKeyFile), 100);
    ASSERT_TRUE(file && file->size() == 69u);
    const std::span<const uint8_t> seed(file->data() + 5, 32), pk(file->data() + 37, 32);
    const std::string heard = service.Heard(), hex = HexOf(seed);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(heard.find(HexOf(pk)), std::string::npos) << "the public half was sent";
    for (const std::string& secret :
         {hex.substr(0, 16), upper.substr(0, 16), std::string(seed.begin(), seed.begin() + 8)})
        EXPECT_EQ(heard.find(secret), std::string::npos) << "the secret half was sent";
}

// The service refuses the name: another player holds it. The sending screen shows why, the
// player types another (keys, pad, pointer) and sends again; the table takes the new name.
TEST_F(Player, ANameOfAnotherPlayerIsRefusedAndAnotherIsTypedAndSent) {
    service.GiveNameToSomeoneElse("A");
    const struct {
        const char* how;
        std::function<void()> send;
    } ways[] = {
        {"keys", [&] { Press(scan::Enter); }},
        {"pad",
         [&] {
             E().padAdded(1);
             E().padButton(1, engine::PadInput::A, true);
             Frame();
             E().padButton(1, engine::PadInput::A, false);
             Frame();
         }},
        {"pointer",
         [&] {
             const TVector2 ok = entry_form::kOkButton; // SEND
             E().mouseMove(float((ok.x + 16) / 32.0), float((12 - ok.y) / 24.0));
             Frame();
             E().mouseClick(0);
             Frame();
         }},
    };
    size_t sent = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Start();
        PlayToTheEnd(2500);
        SendAsA();
        ASSERT_TRUE(RunUntil(gsNameTaken));
        EXPECT_TRUE(Shows("The name A belongs to another player"));
        EXPECT_TRUE(E().sprite(P->RecordInputMenuObj.FrameSprite).visible);
        Press(scan::Backspace);
        TypeText(
            E(), [this] { Frame(); }, "Bob");
        Frame();
        EXPECT_TRUE(Shows("Bob"));
        if (std::string(way.how) != "keys") {
            Press(scan::Down); // SEND
            EXPECT_EQ(P->RecordInputMenuObj.Selection, eiOk);
        }
        way.send();
        ASSERT_TRUE(RunUntil(gsMainMenu)) << int(P->GameState());
        const auto ranked = service.Ranked();
        ASSERT_EQ(ranked.size(), ++sent);
        EXPECT_EQ(ranked.back().name, "Bob");
        EXPECT_EQ(P->HighScores[0].NameText(), "Bob") << "the local table took the name too";
        EXPECT_EQ(P->HighScores[0].Score, 2500);
        EXPECT_EQ(P->HighScores[1].Score, sent == 1 ? 1000 : 2500) << "renamed, not added";
        ASSERT_TRUE(FramesUntil([&] { return service.Uploads().size() == sent; }))
            << service.UploadsBegun() << " " << service.Refusals().back();
    }
}

TEST_F(Player, CancelGivesUpSendingAndShowsTheTable) {
    service.GiveNameToSomeoneElse("A");
    PlayToTheEnd(2500);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsNameTaken));
    Press(scan::Up); // from the name line up to CANCEL
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiCancel);
    Press(scan::Enter);
    EXPECT_EQ(P->GameState(), gsHighScores);
    EXPECT_TRUE(service.Ranked().empty());
    EXPECT_EQ(P->HighScores[0].NameText(), "A") << "kept in the local table as typed";
    EXPECT_TRUE(KeptUploads().empty()) << "a recording of a refused result is not kept";
}

// The upload was cut (the program left while the recording was on its way): the recording
// is kept and goes at the next start; the service took the result only once. Where that
// start finds the service down, it goes with the next result sent.
TEST_F(Player, ARecordingNotTakenIsKeptAndSentAtTheNextStart) {
    ASSERT_TRUE(NumberKept());
    service.HoldUploads();
    PlayToTheEnd(2500);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    ASSERT_TRUE(FramesUntil([&] { return service.UploadsBegun() == 1; }));
    const auto kept = KeptUploads();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string(), scores::RunDigest(LastRunBytes()) + ".up");
    P.reset(); // the program ends with the upload under way
    service.Release();
    EXPECT_TRUE(service.Uploads().empty());

    Start();
    ASSERT_TRUE(FramesUntil([&] { return service.Uploads().size() == 1; }));
    EXPECT_EQ(service.Uploads()[0].digest, service.Ranked()[0].digest);
    EXPECT_TRUE(FramesUntil([&] { return KeptUploads().empty(); }));
    EXPECT_EQ(service.Ranked().size(), 1u);

    // Cut again; the next start finds the service down, and the recording goes with the
    // next result sent.
    service.HoldUploads();
    PlayToTheEnd(2600);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    ASSERT_TRUE(FramesUntil([&] { return service.UploadsBegun() == 3; }));
    P.reset();
    service.Release();
    service.GoDown(true);
    Start();
    Frame(40);
    ASSERT_EQ(KeptUploads().size(), 1u) << "kept while the service is down";
    service.GoDown(false);
    const std::string second = service.Ranked().back().digest;
    PlayToTheEnd(2700);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    ASSERT_TRUE(FramesUntil([&] { return service.Uploads().size() == 3; }));
    const auto uploads = service.Uploads();
    EXPECT_EQ((std::set<std::string>{uploads[1].digest, uploads[2].digest}),
              (std::set<std::string>{second, service.Ranked().back().digest}))
        << "the one kept and the new one";
    EXPECT_TRUE(FramesUntil([&] { return KeptUploads().empty(); }));
}

// Kept files are read as the service's recordings only when they are whole.
TEST_F(Player, AKeptRecordingThatIsNotOneIsSetAside) {
    fs::create_directories(File(scores::kOutboxFolder));
    const auto file = File(scores::kOutboxFolder) / (std::string(64, 'a') + ".up");
    ASSERT_TRUE(WriteFileAtomic(file, scores::EncodeKeptUpload({"p1", {'K', 'R'}, {}})));
    testing::internal::CaptureStderr();
    Start();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
    EXPECT_TRUE(fs::exists(file.string() + ".bad"));
    Frame(20);
    EXPECT_EQ(service.UploadsBegun(), 0);
}

} // namespace
