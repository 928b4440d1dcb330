/*
 * Drives a whole headless program through its states and checks what a player would see and hear:
 * states, timers, sprites, music, the screenshot and the state dump. The fixture starts the
 * program before a test body runs, so tests begin at the main menu. They then change the state or
 * call an interrupt, let stepped frames pass and look at the result. Time comes from the fixture's
 * clock at 15 ms a frame, so waits are counted in frames. Two tests hand the loop to RunForm
 * instead.
 */
#include "app/run.h"
#include "core/input_recording.h"
#include "menus/music.h"
#include "shell/core_fixture.h"
#include "shell/engine_init.h"
#include "shell/state_table.h"
#include "view/world_ops.h"
#include "world/hero/hero.h"

#include <fstream>

namespace {

class Form : public CoreFixture {
  protected:
    // The base sets up first, since Start needs what it prepares.
    void SetUp() override {
        CoreFixture::SetUp();
        Start();
    }
    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }
    bool Playing(Handle sound) { return E().sound(sound).playing; }
};

TEST_F(Form, EveryStateHasARowWithEveryStep) {
    EXPECT_EQ(IncompleteStateTable(), "") << "every state says what it does at every step";
}

TEST_F(Form, CreationOpensTheMainMenuWithTheSettingsFileWritten) {
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/settings.dat"));
    EXPECT_TRUE(P->Form.EngineStarted);
}

TEST_F(Form, LevelCaptionEndsAfterTwoSecondsBehindTheLoadingPicture) {
    // The world has to exist before the level is set on its Game.
    SetUpWorld(*P);
    P->Game.SetLevel(2); // the next level is 3: a train level
    P->ChangeState(gsLevelIntro);
    EXPECT_TRUE(P->Form.Timers[5].Enabled);
    // Visibility is noted at the moment of rendering, because a sprite found visible after the
    // frame may have been shown too late to be drawn in it.
    std::vector<bool> trainShownAtRender;
    E().setRenderObserver(
        [&] { trainShownAtRender.push_back(Visible(P->Assets.TrainLoadingSprite)); });
    Frame(133); // 1995 ms
    EXPECT_EQ(P->GameState(), gsLevelIntro);
    // One more frame makes 2010 ms, past the two seconds that 1995 ms fell short of.
    Frame(1);
    // Set by the timer between frames, then built by the next frame.
    EXPECT_TRUE(P->GameState() == gsLevelStart || P->GameState() == gsPlaying);
    EXPECT_FALSE(P->Form.Timers[5].Enabled);
    EXPECT_TRUE(Visible(P->Assets.TrainLoadingSprite));
    EXPECT_FALSE(Visible(P->Assets.CityLoadingSprite));
    EXPECT_TRUE(Visible(P->Assets.LoadingBarSprite));
    EXPECT_EQ(P->Assets.LoadingBarStep, 1);
    ASSERT_FALSE(trainShownAtRender.empty());
    EXPECT_TRUE(trainShownAtRender.back()) << "the loading picture is drawn at once";
}

TEST_F(Form, DeathWaitLeadsToTheGameOverWaitAndBackToTheMenu) {
    SetUpWorld(*P);
    // A score too low for the table makes the game over wait end at the main menu; one that enters
    // it goes to gsEntryName, as the next test shows.
    P->Game.SetScore(50); // below the default table's last
    // Cleared so that the 1 expected at the end must come from the return to the menu.
    P->InMenus = 0;
    P->ChangeState(gsHeroDead);
    EXPECT_TRUE(Visible(P->Assets.GameOverSprite));
    EXPECT_FALSE(Visible(P->Assets.CursorSprite));
    Frame(67); // 1005 ms
    EXPECT_EQ(P->GameState(), gsGameOver);
    EXPECT_TRUE(P->Form.Timers[7].Enabled);
    EXPECT_FALSE(P->Form.Timers[6].Enabled);
    // Another 2010 ms, enough for the game over wait to run out.
    Frame(134);
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_EQ(P->Game.GetScore(), 0) << "a new game was set up";
    EXPECT_FALSE(Visible(P->Assets.GameOverSprite));
    EXPECT_TRUE(Visible(P->Assets.CursorSprite));
    EXPECT_TRUE(Playing(P->Assets.MenuMusic));
    EXPECT_FALSE(Playing(P->Assets.GameMusic));
    EXPECT_FALSE(P->Form.Timers[7].Enabled);
}

TEST_F(Form, ScoreThatEntersTheTableLeavesTheStateToTheEntryForm) {
    SetUpWorld(*P);
    P->Game.SetScore(5000);
    P->ChangeState(gsGameOver);
    // 2100 ms is longer than the game over wait, so a wait still running would have replaced
    // gsEntryName with the main menu by now.
    Frame(140);
    EXPECT_EQ(P->GameState(), gsEntryName);
    EXPECT_TRUE(Visible(P->Assets.CursorSprite));
}

TEST_F(Form, QuitStopsTheEngineAndClosesTheFormOnce) {
    P->Interrupt(3);
    EXPECT_TRUE(E().exitRequested());
    EXPECT_TRUE(P->Form.Timers[3].Enabled);
    // The close timer is worked between frames, so the loop moves the clock and calls
    // BetweenFrames without drawing. The bound of 20 turns, 300 ms, lets the test fail instead of
    // hanging if the form stays open.
    for (int i = 0; i < 20 && !P->Form.Closed; ++i) {
        clock.advance(15);
        BetweenFrames(*P, clock.nowMs());
    }
    EXPECT_TRUE(P->Form.Closed);
    EXPECT_EQ(P->Form.RestartKind, 0);
    EXPECT_FALSE(P->Form.Timers[3].Enabled);

    P->Interrupt(0); // not a kind: nothing
    // Once the form has closed, a further interrupt must start no timer. Timer 3 is left out of
    // the loop because it was checked above.
    P->Interrupt(5);
    for (int i = 0; i <= 7; ++i) {
        if (i == 3) continue;
        EXPECT_FALSE(P->Form.Timers[i].Enabled) << i;
    }
}

TEST_F(Form, MusicFollowsTheTrackAndTheSetting) {
    auto& s = P->Assets;
    PlayMusic(*P, "2");
    EXPECT_TRUE(Playing(s.GameMusic));
    EXPECT_FALSE(Playing(s.MenuMusic));
    PlayMusic(*P, "3");
    EXPECT_TRUE(Playing(s.GameMusic));
    // Stopping names track 1, the menu's, yet the game music started by track 3 ends too: a stop
    // does not depend on the track named.
    StopMusic(*P, "1");
    EXPECT_FALSE(Playing(s.GameMusic));
    EXPECT_FALSE(Playing(s.MenuMusic));
    P->Settings.MusicOn = 0;
    PlayMusic(*P, "1");
    EXPECT_FALSE(Playing(s.MenuMusic));
}

TEST_F(Form, HeadlessRunEndsAfterItsFramesWithAFullSizePicture) {
    RunControl control;
    // The limit is compared with the program's running frame count, not with the frames of this
    // run, so the frames already made are added.
    control.maxFrames = P->Frames + 60;
    control.steppedClock = &clock;
    RunForm(*P, control);
    EXPECT_EQ(P->Frames, *control.maxFrames);
    auto png = saveRoot / "shot.png";
    ASSERT_TRUE(E().screenshot(png));
    std::ifstream in(png, std::ios::binary);
    // A PNG starts with 8 signature bytes, then the first chunk's length and type in 4 bytes each,
    // so width stands at 16 and height at 20. The zeros make a short read fail the checks.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[1], 'P');
    auto be32 = [&](int at) {
        // The most significant byte comes first: 800 is stored as 0, 0, 3, 32, and 3 * 256 + 32
        // gives 800.
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(be32(16), 800);
    EXPECT_EQ(be32(20), 600);
    std::string json = StateJson(*P);
    EXPECT_NE(json.find("\"state\": 3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"level\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"frames\": " + std::to_string(P->Frames)), std::string::npos);
}

TEST_F(Form, StateDumpGivesTheHeroWhereTheRulesHoldItWithYUp) {
    EXPECT_NE(StateJson(*P).find("\"hero\": null"), std::string::npos) << "no world yet";
    P->MainMenuObj.ChooseStart(); // level 1, in the city: the ground is at -8
    Frame(3);
    ASSERT_EQ(P->GameState(), gsPlaying);
    EXPECT_NE(StateJson(*P).find("\"hero\": {\"x\": 0.0000, \"y\": -8.0000}"), std::string::npos)
        << StateJson(*P);
    // Both values are exact in binary, so the four decimals in the dump involve no rounding.
    P->Game.Hero->X = -1.25L;
    P->Game.Hero->Y = 2.5L;
    EXPECT_NE(StateJson(*P).find("\"hero\": {\"x\": -1.2500, \"y\": 2.5000}"), std::string::npos)
        << StateJson(*P);
}

TEST_F(Form, QuittingEndsTheRunAfterTheCloseTimer) {
    E().setStepObserver([&] {
        // The quit comes from inside the run, at frame count 10. That frame is still finished,
        // which gives 11, and no more are counted while the close timer runs out.
        if (P->Frames == 10) P->Interrupt(3);
    });
    RunControl control;
    // Far above the 11 frames expected, so the run ends here only if quitting does not end it.
    control.maxFrames = 1000;
    control.steppedClock = &clock;
    RunForm(*P, control);
    EXPECT_TRUE(P->Form.Closed);
    EXPECT_EQ(P->Frames, 11u);
}

} // namespace
