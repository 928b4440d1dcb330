#include "core/keys.h"
#include "core_fixture.h"
#include "shell/frame.h"
#include "view/hud.h"
#include "view/world_ops.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Sounds = std::vector<Handle>;

class FrameDispatch : public CoreFixture {
  protected:
    // A world as the first Start makes it (no level built), for the states of play.
    void SetUp() override {
        CoreFixture::SetUp();
        Start();
        SetUpWorld(*P);
    }

    Sounds HeroSounds() {
        auto& s = P->Assets;
        return {s.StepSound, s.ShotGunSound, s.ShotLaserSound, s.FireSound, s.RailwaySound};
    }

    void PlayAll() {
        for (Handle h : HeroSounds()) iSoundPlay(h, -1);
    }

    std::vector<engine::PrintView> Prints() { return E().prints(); }

    std::optional<engine::PrintView> FindPrint(const std::string& text) {
        for (const auto& p : Prints())
            if (p.text == text) return p;
        return std::nullopt;
    }
};

// Which of step, gun, laser, fire and railway sounds are still playing after the sound
// step, by state, Ctrl, weapon and level.
struct SoundCase {
    uint8_t state;
    bool ctrl;
    int weapon;
    int level;
    std::vector<bool> playing; // step, gun, laser, fire, railway
};

TEST_F(FrameDispatch, SoundsStopByStateAndWeaponInHand) {
    const SoundCase cases[] = {
        {gsMainMenu, false, 1, 1, {false, false, false, false, false}},
        {gsPaused, true, 4, 1, {false, false, false, false, false}},
        {gsConfirmExitToMenu, true, 1, 2, {false, false, false, false, true}},
        {gsPlaying, false, 1, 1, {true, false, false, false, true}},
        {gsPlaying, true, 1, 1, {true, true, false, false, true}},
        {gsPlaying, true, 2, 1, {true, true, false, false, true}},
        {gsPlaying, true, 3, 1, {true, false, true, false, true}},
        {gsPlaying, true, 4, 1, {true, false, false, true, true}},
        {gsPlaying, true, 5, 1, {true, true, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " weapon " + std::to_string(c.weapon));
        P->ChangeState(c.state);
        P->Game.SetWeapon(c.weapon);
        P->Game.SetLevel(c.level);
        if (c.ctrl) E().keyDown(157);
        Frame(); // the key reaches the engine's input state
        PlayAll();
        ControlSounds(*P);
        auto sounds = HeroSounds();
        for (size_t i = 0; i < sounds.size(); ++i)
            EXPECT_EQ(Playing(sounds[i]), c.playing[i]) << "sound " << i;
        E().keyUp(157);
    }
}

TEST_F(FrameDispatch, RailwayRepeatsOnLevelThreeInPlayAndInTheExitDialog) {
    Handle railway = P->Assets.RailwaySound;
    P->Game.SetLevel(3);
    for (uint8_t state : {gsPlaying, gsConfirmExitToMenu}) {
        iSoundStop(railway, 0);
        P->ChangeState(state);
        ControlSounds(*P);
        EXPECT_TRUE(Playing(railway));
        EXPECT_TRUE(E().sound(railway).looping);
        int starts = E().sound(railway).starts;
        ControlSounds(*P); // already playing: not started again
        EXPECT_EQ(E().sound(railway).starts, starts);
    }
    iSoundStop(railway, 0);
    P->Game.SetLevel(6); // another train level has no railway noise
    P->ChangeState(gsPlaying);
    ControlSounds(*P);
    EXPECT_FALSE(Playing(railway));
}

TEST_F(FrameDispatch, CursorStepsAfterMoreThanTwentyMillisecondsAtMostOncePerFrame) {
    auto& s = P->Assets;
    auto shown = [&] { return E().sprite(s.CursorSprite).texture; };
    P->ChangeState(gsMainMenu);
    s.CursorFrameTick = GetTickCount();
    s.CursorFrame = 1;
    clock.advance(20);
    AnimateCursor(*P);
    EXPECT_EQ(s.CursorFrame, 1);
    clock.advance(1);
    AnimateCursor(*P);
    EXPECT_EQ(s.CursorFrame, 2);
    EXPECT_EQ(shown(), s.CursorTextures[2]);
    AnimateCursor(*P); // no time passed: no second step
    EXPECT_EQ(s.CursorFrame, 2);

    s.CursorFrame = 15;
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[2]);
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[15]);
    clock.advance(100); // a long gap still makes one step only
    AnimateCursor(*P);
    EXPECT_EQ(s.CursorFrame, 1);
    EXPECT_EQ(shown(), s.CursorTextures[1]);

    for (uint8_t still : {gsPlaying, gsPaused, gsLevelIntro, gsHeroDead}) {
        P->ChangeState(still);
        clock.advance(100);
        AnimateCursor(*P);
        EXPECT_EQ(s.CursorFrame, 1) << "state " << int(still);
    }
}

TEST_F(FrameDispatch, CursorStepsEveryThirdFrameAtTenMillisecondsAFrame) {
    P->ChangeState(gsHelp);
    Frame(1, 10);
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
        Frame(1, 10);
        frames.push_back(P->Assets.CursorFrame);
    }
    // Three steps in nine frames of 10 ms.
    EXPECT_EQ(frames.back() - frames.front(), 2);
}

TEST_F(FrameDispatch, HighlightsFadeTowardsTheSelectedItemAndStayAtTheirEnd) {
    auto& m = P->MainMenu;
    for (Handle& h : m.ActiveSprites) h = iSpriteCreate("data/sprite.x", 0);
    m.Highlight = {};
    m.Highlight[HighlightSlot(3)] = 1.0; // Options lit, Start selected
    m.Selected = 1;
    P->ChangeState(gsMainMenu);
    const int start = HighlightSlot(1), options = HighlightSlot(3);
    for (int i = 0; i < 19; ++i) FadeMainMenuHighlights(*P);
    EXPECT_LT(m.Highlight[start], 1.0);
    EXPECT_GT(m.Highlight[options], 0.0);
    for (int i = 0; i < 2; ++i) FadeMainMenuHighlights(*P);
    double up = m.Highlight[start], down = m.Highlight[options];
    EXPECT_GE(up, 1.0);
    EXPECT_LT(up, 1.05);
    EXPECT_LE(down, 0.0);
    EXPECT_GT(down, -0.05 - 1e-9);
    for (int i = 0; i < 10; ++i) FadeMainMenuHighlights(*P);
    EXPECT_EQ(m.Highlight[start], up);
    EXPECT_EQ(m.Highlight[options], down);
    EXPECT_FLOAT_EQ(E().sprite(m.ActiveSprites[start]).a, static_cast<float>(up));

    // Moving the selection fades the old item down and the new one up in the same frames.
    m.Selected = 2;
    const int help = HighlightSlot(2);
    for (int i = 0; i < 5; ++i) FadeMainMenuHighlights(*P);
    EXPECT_NEAR(m.Highlight[start], up - 0.25, 1e-9);
    EXPECT_NEAR(m.Highlight[help], 0.25, 1e-9);
    EXPECT_NEAR(E().sprite(m.ActiveSprites[help]).a, 0.25, 1e-6);

    for (uint8_t state : {gsOptions, gsHelp}) {
        P->ChangeState(state);
        double before = m.Highlight[help];
        FadeMainMenuHighlights(*P);
        EXPECT_NEAR(m.Highlight[help], before + 0.05, 1e-9) << int(state);
    }
    // Beside the table, whose buttons have the focus, the selected item goes dark too.
    P->ChangeState(gsHighScores);
    double before = m.Highlight[help];
    FadeMainMenuHighlights(*P);
    EXPECT_NEAR(m.Highlight[help], before - 0.05, 1e-9);
    for (uint8_t state : {gsPlaying, gsOptionsCountryEdit, gsConfirmExitGame}) {
        P->ChangeState(state);
        double before = m.Highlight[help];
        FadeMainMenuHighlights(*P);
        EXPECT_EQ(m.Highlight[help], before) << int(state);
    }
}

TEST_F(FrameDispatch, LevelCaptionNamesTheLevelAboutToStart) {
    P->ChangeState(gsLevelIntro);
    P->Game.SetLevel(1);
    Frame();
    auto caption = FindPrint("Level 2");
    ASSERT_TRUE(caption);
    ASSERT_GT(caption->right - caption->left, 2) << "drawn with the game's font";
    EXPECT_NEAR((caption->left + caption->right) / 2, 0, 0.05) << "across the middle of the view";
    EXPECT_FLOAT_EQ(caption->position.y, 0);
    EXPECT_FLOAT_EQ(caption->scale.x, 1);
    EXPECT_FLOAT_EQ(caption->spacing, 0.1f);
    EXPECT_FLOAT_EQ(caption->a, 1);
    Frame(5);
    EXPECT_EQ(Prints().size(), 1u) << "the caption is printed once per frame, not piled up";
}

TEST_F(FrameDispatch, PauseShowsItsCaptionTheHudAndTheFiresButNothingMoves) {
    // A hero with the gun in hand and fire held would shoot in any frame of play.
    P->Game.SetWeapon(1);
    P->Game.Hero->Charge = 0;
    RecreateHud(*P);
    E().keyDown(scan::LCtrl);
    P->Game.Props.push_back(std::make_unique<TBox>(*P));
    P->Game.Props.push_back(std::make_unique<TWindowFire>(*P));
    P->Game.SetLevel(4);
    P->Game.SetScore(1250);
    P->ChangeState(gsPaused);
    int cursor = P->Assets.CursorFrame;
    const Handle flames = LookOf(V().Props.Props, P->Game.Props.back()->Serial).Particle;
    // The fire burns on in each paused frame: more flames after each.
    for (int i = 0, burning = 0; i < 3; ++i) {
        Frame(1, 50);
        EXPECT_GT(E().particle(flames).alive, burning) << "frame " << i;
        burning = E().particle(flames).alive;
    }
    E().keyUp(scan::LCtrl);
    for (auto& m : P->Game.Hero->MissilesA) EXPECT_TRUE(m->MissileFree) << "nothing moves";
    EXPECT_EQ(P->Assets.CursorFrame, cursor);

    // The caption over a dark rim of the same letters: texts are drawn after every sprite,
    // and the later of two texts over the earlier.
    std::vector<engine::PrintView> pause;
    for (const auto& p : Prints())
        if (p.text == "P A U S E") pause.push_back(p);
    ASSERT_EQ(pause.size(), 9u);
    const engine::PrintView& caption = pause.back();
    EXPECT_TRUE(caption.centered);
    EXPECT_FLOAT_EQ(caption.position.x, 2);
    EXPECT_FLOAT_EQ(caption.position.y, 0);
    EXPECT_FLOAT_EQ(caption.scale.y, 2);
    EXPECT_FLOAT_EQ(caption.r, 0.65f);
    EXPECT_FLOAT_EQ(caption.g, 0.2f);
    EXPECT_FLOAT_EQ(caption.b, 0.6f);
    for (size_t i = 0; i + 1 < pause.size(); ++i) {
        EXPECT_LT(pause[i].r + pause[i].g + pause[i].b, 0.5f);
        EXPECT_LE(std::abs(pause[i].position.x - 2) + std::abs(pause[i].position.y), 4.0f);
        EXPECT_NE(pause[i].position.x + 10 * pause[i].position.y, 2.0f) << "around it";
    }
    auto level = FindPrint("LEVEL4");
    ASSERT_TRUE(level);
    EXPECT_FLOAT_EQ(level->position.x, 9);
    EXPECT_FLOAT_EQ(level->position.y, 8.9f);
    EXPECT_FLOAT_EQ(level->scale.x, 0.35f);
    EXPECT_FLOAT_EQ(level->g, 1);
    EXPECT_FLOAT_EQ(level->r, 0);
    auto score = FindPrint("1250");
    ASSERT_TRUE(score);
    EXPECT_FLOAT_EQ(score->position.x, 9.5f);
    EXPECT_FLOAT_EQ(score->position.y, 9.7f);
    EXPECT_EQ(Prints().size(), 11u);

    P->ChangeState(gsMainMenu); // no world on screen: no fires, no HUD
    Frame();
    EXPECT_FALSE(E().particle(flames).exists) << "the new game the menus bring cleared it away";
    EXPECT_TRUE(Prints().empty()) << "the texts of the screen before went with it";
}

TEST_F(FrameDispatch, LevelStartBuildsTheLevelAndPlaysItInTheSameFrame) {
    P->MainMenuObj.ChooseStart();
    ASSERT_EQ(P->GameState(), gsLevelStart);
    // The keys are read before the level starts: Esc finds no game yet and does nothing,
    // where read after the start it would ask to leave for the menu. Right held walks the
    // hero on in the frame's world update, after the level was built.
    E().keyDown(scan::Esc);
    E().keyDown(scan::Right);
    Frame();
    E().keyUp(scan::Esc);
    E().keyUp(scan::Right);
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(P->Game.GetLevel(), 1);
    EXPECT_GT(P->Game.Hero->ScrollDistance, 0) << "the world was updated in the same frame";
    EXPECT_TRUE(FindPrint("LEVEL1"));
}

TEST_F(FrameDispatch, EachStateDrawsItsOwnScreen) {
    // The screens are told apart by what they print (the help screen by its fading button
    // light).
    std::string drawn;
    auto printsOf = [&](auto draw) {
        iPrintsHide();
        draw();
        std::vector<std::string> texts;
        for (const auto& p : Prints()) texts.push_back(p.text);
        return texts;
    };
    const std::pair<std::string, std::function<void()>> screens[] = {
        {"dialog ", [&] { P->ExitMenuObj.DrawScreen(); }},
        {"options ", [&] { P->OptMenuObj.DrawScreen(); }},
        {"table ", [&] { P->RecordsMenuObj.DrawScreen(); }},
        {"entry ", [&] { P->RecordInputMenuObj.DrawEntryForm(); }},
    };
    const std::pair<uint8_t, std::string> cases[] = {
        {gsHelp, "help "},
        {gsConfirmExitGame, "dialog "},
        {gsConfirmClearScores, "dialog "},
        {gsConfirmExitToMenu, "dialog "},
        {gsConfirmSendResult, "dialog "},
        {gsConnectFailed, "dialog "},
        {gsSending, "dialog "},
        {gsHighScores, "table "},
        {gsOptions, "options "},
        {gsOptionsCountryEdit, "options "},
        {gsOptionsKeyWait, "options "},
        {gsEntryForm, "entry "},
        {gsEntryName, "entry "},
        {gsEntryCountry, "entry "},
        {gsMainMenu, ""},
        {gsPlaying, ""},
        {gsGameOver, ""},
        {99, ""},
    };
    for (const auto& [state, expected] : cases) {
        drawn.clear();
        P->ChangeState(state);
        P->HelpMenuObj.NextLight = 0;
        const auto texts = printsOf([&] { DrawStateScreen(*P); });
        if (P->HelpMenuObj.NextLight != 0) drawn += "help ";
        for (const auto& [name, draw] : screens) {
            const auto own = printsOf(draw);
            if (!own.empty() && texts == own) drawn += name;
        }
        EXPECT_EQ(drawn, expected) << "state " << int(state);
    }
}
TEST_F(FrameDispatch, SelfMinimizeIsUndoneOnceTheWindowIsBackToNormal) {
    auto& s = P->Settings;
    P->SoundSuspended = 1;
    P->SavedSoundOn = 1;
    P->SavedMusicOn = 1;
    s.SoundOn = s.MusicOn = 0;
    iSoundStop(P->Assets.MenuMusic, 0);
    E().minimizeWindow();
    Frame();
    EXPECT_EQ(P->SoundSuspended, 1);
    EXPECT_EQ(s.MusicOn, 0);

    E().restoreWindow();
    P->InMenus = 0;
    Frame();
    EXPECT_EQ(P->SoundSuspended, 0);
    EXPECT_EQ(s.SoundOn, 1);
    EXPECT_EQ(s.MusicOn, 1);
    EXPECT_TRUE(Playing(P->Assets.GameMusic));
    EXPECT_FALSE(Playing(P->Assets.MenuMusic));

    // Music that was off before stays off.
    P->SoundSuspended = 1;
    P->SavedMusicOn = 0;
    iSoundStop(P->Assets.GameMusic, 0);
    E().minimizeWindow();
    Frame();
    E().restoreWindow();
    Frame();
    EXPECT_EQ(s.MusicOn, 0);
    EXPECT_FALSE(Playing(P->Assets.GameMusic));
}

} // namespace
