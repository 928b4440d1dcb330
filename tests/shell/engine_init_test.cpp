#include "app/settings_files.h"
#include "core/files.h"
#include "core/settings_file.h"
#include "core_fixture.h"
#include "menus/menu_common.h"
#include "scores/codec.h"
#include "scores/player_key.h"
#include "scores/result_file.h"
#include "scores/score_request.h"
#include "shell/engine_init.h"
#include "shell/restart.h"
#include "view/world_ops.h"
#include "world/hero/hero.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

class EngineStart : public CoreFixture {
  protected:
    // A restart record as the previous process leaves it.
    void LeaveRestartRecord(uint8_t state, uint8_t inMenus) {
        TRestartRecord r;
        r.StartShown = 1;
        r.SavedState = state;
        r.SavedInMenus = inMenus;
        ASSERT_TRUE(WriteFileAtomic(saveRoot / "data/boss.dat", EncodeRestartRecord(r)));
    }

    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }

    // A game played a moment from the main menu's Start, put in `state` and saved with its
    // restart record as the old process leaves them; then a new program over the folder.
    void SaveAGameIn(uint8_t state, int32_t score = 1234) {
        Start();
        P->MainMenuObj.ChooseStart();
        Frame(3);
        ASSERT_EQ(P->GameState(), gsPlaying);
        P->Game.SetScore(score);
        P->ChangeState(state);
        KeepForRestart(*P, 1);
        P.reset();
        Make();
    }
};

TEST_F(EngineStart, LoadingBarPassesThroughItsTenPicturesEachDrawn) {
    Make();
    // The bar step behind which each menu made its sprites: seen at the first drawn step
    // that shows its first sprite made.
    std::vector<int> stepAtMakeSprites(6, 0);
    auto made = [&](Handle sprite) { return sprite != 0 && E().sprite(sprite).exists; };
    std::vector<std::string> drawn;
    E().setRenderObserver([&] {
        auto bar = E().sprite(P->Assets.LoadingBarSprite);
        if (!bar.exists || !bar.visible) return;
        if (drawn.empty() || drawn.back() != bar.texturePath) drawn.push_back(bar.texturePath);
        const bool owned[] = {
            made(P->MainMenuObj.PassiveSprites[0]),  made(P->HelpMenuObj.FrameSprite),
            made(P->RecordsMenuObj.TableSprite),     made(P->OptMenuObj.PanelSprite),
            made(P->RecordInputMenuObj.FrameSprite), made(P->ExitMenuObj.FrameSprite)};
        for (size_t i = 0; i < 6; ++i)
            if (owned[i] && stepAtMakeSprites[i] == 0)
                stepAtMakeSprites[i] = P->Assets.LoadingBarStep - 1;
    });
    Start();
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("data/l" + std::to_string(i) + ".png");
    EXPECT_EQ(drawn, expected);
    // Each menu makes its sprites behind its own step of the bar.
    EXPECT_EQ(stepAtMakeSprites, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(Visible(P->Assets.LoadingBarSprite));
    EXPECT_FALSE(Visible(P->Assets.CityLoadingSprite));
}

// The pictures decoded while the window opens are those the start draws first: each shows
// on the loading screen or in the main menu's first frame.
TEST_F(EngineStart, ThePicturesDecodedAheadAreTheFirstShown) {
    Make();
    std::set<std::string> shown;
    auto look = [&] {
        for (Handle h : E().drawOrder())
            if (E().sprite(h).a > 0) shown.insert(E().sprite(h).texturePath);
    };
    bool first = true;
    E().setRenderObserver([&] {
        if (first) look();
        first = false;
    });
    Start();
    look();
    for (const std::string& file : FirstPictures()) EXPECT_TRUE(shown.count(file)) << file;
}

TEST_F(EngineStart, BuildsTheSharedObjectsAndOpensTheMainMenu) {
    Start();
    const auto& s = P->Assets;
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_TRUE(E().fontLoaded(s.MainFont));
    EXPECT_TRUE(Visible(s.MenuBackgroundSprite));
    EXPECT_FALSE(Visible(s.GameOverSprite));
    EXPECT_EQ(E().sprite(s.MenuBackgroundSprite).priority, 2);
    EXPECT_TRUE(Visible(s.CursorSprite));
    EXPECT_EQ(E().sprite(s.CursorSprite).texturePath, "data/cur1.png");
    EXPECT_GT(s.SpriteMeshData.Size(), 0);
    EXPECT_FLOAT_EQ(E().frameStep(), 0.015f);
    EXPECT_EQ(P->OptSettings, P->Settings);
    const std::pair<Handle, const char*> sounds[] = {{s.MenuChangeSound, "sound/mainmenuchg.WAV"},
                                                     {s.StepSound, "sound/step.WAV"},
                                                     {s.ShotGunSound, "sound/shot_gun.WAV"},
                                                     {s.ShotLaserSound, "sound/shot_laser.WAV"},
                                                     {s.FireSound, "sound/fire.WAV"},
                                                     {s.RailwaySound, "sound/railway.WAV"},
                                                     {s.HitSound, "sound/hit.WAV"},
                                                     {s.HeroDieSound, "sound/hero_die.WAV"}};
    for (const auto& [handle, file] : sounds) {
        EXPECT_TRUE(E().sound(handle).loaded) << file;
        EXPECT_EQ(E().sound(handle).path, file);
    }
    // Music is on by default: the menu track plays from the start.
    EXPECT_TRUE(E().sound(s.MenuMusic).playing);
    EXPECT_FALSE(E().sound(s.GameMusic).playing);
}

TEST_F(EngineStart, RestartWhilePausedComesBackPausedWithTheGame) {
    SaveAGameIn(gsPaused);
    Start();
    Frame(3);
    EXPECT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(P->Game.WorldReady, 1);
    EXPECT_EQ(P->Game.GetScore(), 1234);
    EXPECT_TRUE(Visible(P->View.Hero.BSprite));
    EXPECT_FALSE(Visible(P->Assets.CursorSprite));
    EXPECT_FALSE(Visible(P->Assets.MenuBackgroundSprite));
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/boss.dat")) << "kept for a crash";
}

TEST_F(EngineStart, RestartInTheLevelCaptionStartsTheNextLevel) {
    // Level 2 was just left: its caption is up when the restart comes.
    Start();
    P->MainMenuObj.ChooseStart();
    Frame(3);
    ClearLevel(*P);
    P->Game.SetLevel(2);
    P->ChangeState(gsLevelIntro);
    KeepForRestart(*P, 1);
    P.reset();
    Make();
    Start();
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(P->Game.GetLevel(), 3);
    EXPECT_FALSE(P->Game.Wagons.empty()) << "level 3 is a train level";
    EXPECT_TRUE(Visible(P->View.Hero.BSprite));
}

TEST_F(EngineStart, SavedGameThatCannotBeReadOpensTheMainMenu) {
    LeaveRestartRecord(gsPlaying, 0); // and no saved game beside it
    Make();
    ::testing::internal::CaptureStderr();
    Start();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_TRUE(Visible(P->Assets.MenuBackgroundSprite));
    EXPECT_TRUE(Visible(P->Assets.CursorSprite));
}

TEST_F(EngineStart, RestartInTheEntryFormShowsTheFormOverTheWorld) {
    SaveAGameIn(gsEntryForm, 5000);
    Start();
    EXPECT_EQ(P->GameState(), gsEntryName);
    EXPECT_TRUE(Visible(P->RecordInputMenuObj.FrameSprite));
    EXPECT_TRUE(Visible(HUD().EnergySprite));
    EXPECT_TRUE(Visible(P->Assets.CursorSprite));
    EXPECT_FALSE(Visible(P->Assets.MenuBackgroundSprite));
}

TEST_F(EngineStart, RestartDuringAWaitStartsTheWaitAgain) {
    // Without a running timer nothing would move these states on. The finished game's
    // result travels beside the record.
    const auto result = EncodeFinishedResult({1500, 1, 0, {}});
    const auto resultFile = saveRoot / "data/result.dat";
    ASSERT_TRUE(WriteFileAtomic(resultFile, result));
    LeaveRestartRecord(gsHeroDead, 0);
    Start();
    EXPECT_TRUE(Visible(P->Assets.GameOverSprite));
    Frame(70); // a second and a bit
    EXPECT_EQ(P->GameState(), gsGameOver);

    P.reset();
    ASSERT_TRUE(WriteFileAtomic(resultFile, result));
    LeaveRestartRecord(gsSending, 0);
    Start();
    EXPECT_EQ(P->GameState(), gsSending);
    EXPECT_TRUE(P->OnlineClient.Running()) << "sending again";
    EXPECT_EQ(P->Game.GetScore(), 1500);
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
    EXPECT_FALSE(Visible(P->ExitMenuObj.YesSprite)) << "Please wait... has no buttons";
}

// The submission a restart broke off comes back as it was written, and only a submission:
// anything else in its place is set aside and the next YES asks for a new check.
TEST_F(EngineStart, TheSubmissionBesideTheRecordIsReadOnlyWhenItIsOne) {
    const std::string good = scores::EncodeText(scores::SubmissionText("Ada", 1500, "p", "Peru"));
    // A player's submission, signed.
    const auto key = scores::PlayerKey::Make();
    ASSERT_TRUE(key);
    const GameNumber number{907, 1767225600, {}};
    const std::string digest(64, 'a');
    const std::string signature = scores::SignedFields(
        *key, number, digest,
        scores::SubmissionSigningText("Ada", 1500, "Peru", "p", digest, number));
    const struct {
        std::string stored;
        std::optional<scores::EncodedSubmission> kept;
    } cases[] = {{good, {{good, ""}}},
                 {good + signature, {{good, signature}}},
                 {good.substr(0, good.size() - 1), {}},
                 {good + "!", {}},
                 {good + signature + "&x=1", {}},
                 {good + signature.substr(0, signature.size() - 1), {}},
                 {good + "&pk=" + std::string(64, 'A') + signature.substr(68), {}},
                 {scores::EncodeText("type=1|name=Ada"), {}},
                 {std::string(1100, 'Q'), {}},
                 {"", {}}};
    const auto file = saveRoot / "data/sending.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.substr(0, 40));
        P.reset();
        std::filesystem::remove(saveRoot / "data/sending.dat.bad");
        ASSERT_TRUE(
            WriteFileAtomic(saveRoot / "data/result.dat", EncodeFinishedResult({1500, 1, 0, {}})));
        std::ofstream(file, std::ios::binary) << c.stored;
        LeaveRestartRecord(gsConnectFailed, 0);
        testing::internal::CaptureStderr();
        Start();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(P->GameState(), gsConnectFailed);
        EXPECT_EQ(P->PendingSubmission, c.kept);
        EXPECT_EQ(std::filesystem::exists(saveRoot / "data/sending.dat.bad"), !c.kept);
        // Kept, as it was read, for a crash before the game's end moves on.
        EXPECT_EQ(std::filesystem::exists(file), c.kept.has_value());
    }
}

TEST_F(EngineStart, MakeImageSpriteShowsThePictureAtItsScaleHidden) {
    Start();
    Handle sprite = MakeImageSprite("data/sprite.x", "data/GameOver.png", 2, 3);
    auto view = E().sprite(sprite);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(view.texturePath, "data/GameOver.png");
    EXPECT_FLOAT_EQ(view.scale.x, 2);
    EXPECT_FLOAT_EQ(view.scale.y, 3);
}

} // namespace
