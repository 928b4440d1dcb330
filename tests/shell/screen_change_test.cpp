#include "core/keys.h"
#include "menus/score_screens.h"
#include "shell_fixture.h"

#include "world/hero/hero_control.h"
#include "world/hero/hero_damage.h"
#include "world/hero/hero_keys.h"

namespace {

using ScreenChange = ShellFixture;

TEST_F(ScreenChange, ExitToMenuLeavesNoTextOfThePlayScreen) {
    Start();
    StartPlaying();
    // Under the table's last line, so leaving goes straight to the menu.
    G().SetScore(87);
    Frame(3);
    Press(scan::Esc);
    ASSERT_EQ(P->GameState(), gsConfirmExitToMenu);
    ASSERT_TRUE(Printed("Exit To Menu?"));
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsMainMenu);
    Frame(2);
    EXPECT_TRUE(E().prints().empty());

    P->MainMenuObj.ChooseHelp();
    Frame(2);
    for (const auto& p : E().prints()) {
        EXPECT_NE(p.text, "Exit To Menu?");
        EXPECT_EQ(p.text.find("87"), std::string::npos) << p.text;
    }
}

// The entry form and any screen to come: whatever a screen printed is gone on the next.
TEST_F(ScreenChange, TextsOfAnAbandonedScreenGo) {
    Start();
    StartPlaying();
    P->ChangeState(gsEntryName);
    Frame();
    iPrint("LEFT BEHIND", {0, 0}, {1, 1}, 0.1f, P->Assets.MainFont);
    P->ChangeState(gsMainMenu);
    Frame();
    EXPECT_FALSE(Printed("LEFT BEHIND"));
}

std::vector<Handle> HeroLayers(const HeroLook& h) {
    return {h.BSprite,   h.WSprite,   h.SSprite,   h.BShSprite,  h.ShSprite,
            h.LieSprite, h.SitSprite, h.DieSprite, h.ArmorSprite};
}

TEST_F(ScreenChange, QuittingWhileLyingLeavesNoHeroOverTheMainMenu) {
    Start();
    StartPlaying();
    E().keyDown(scan::Down);
    Frame(3);
    ASSERT_TRUE(H().Lying);
    Press(scan::Esc);
    ASSERT_EQ(P->GameState(), gsConfirmExitToMenu);
    E().keyUp(scan::Down);
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsMainMenu);
    for (Handle s : HeroLayers(HL())) EXPECT_FALSE(Visible(s)) << "sprite " << s;

    // The last life lost while lying ends the same way, through the game-over wait.
    StartPlaying();
    LieDown(*P);
    P->ChangeState(gsGameOver);
    OpenEntryFormOrMenus(*P);
    ASSERT_EQ(P->GameState(), gsMainMenu);
    for (Handle s : HeroLayers(HL())) EXPECT_FALSE(Visible(s)) << "sprite " << s;
}

// The game-over picture lies over the play screen, whose HUD shows how the game ended: its
// score and level, and no life left.
TEST_F(ScreenChange, GameOverPictureCoversTheHudAndShowsTheFinalScore) {
    Start();
    StartPlaying();
    G().SetScore(4321);
    G().SetLives(1);
    Frame();
    for (int i = 0; i < 5; ++i) DamageHero(*P, 1);
    for (int i = 0; i < 200 && P->GameState() != gsHeroDead; ++i) Frame();
    ASSERT_EQ(P->GameState(), gsHeroDead);
    Frame();
    const auto order = E().drawOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), P->Assets.GameOverSprite) << "nothing of the play screen over it";
    EXPECT_TRUE(Printed("SCORE 4321"));
    EXPECT_EQ(G().GetLives(), 1) << "the counter is the rules'";
    for (uint8_t state : {gsHeroDead, gsGameOver, gsEntryName}) {
        P->ChangeState(state);
        Frame();
        SCOPED_TRACE(int(state));
        EXPECT_TRUE(Printed("4321"));
        EXPECT_TRUE(Printed("LEVEL" + std::to_string(G().GetLevel())));
        EXPECT_EQ(E().sprite(HUD().LivesSprite).texturePath, "data/LF0.png");
    }
    // A new game counts its lives again.
    P->ChangeState(gsMainMenu);
    StartPlaying();
    Frame();
    EXPECT_EQ(E().sprite(HUD().LivesSprite).texturePath, "data/LF3.png");
}

struct RestoredScreen {
    uint8_t state;
    Handle TOptMenu::*optionsSprite; // a sprite of the options screen that must show, if any
};

TEST_F(ScreenChange, RestartBringsTheMainMenuColumnBackBesideTheScreen) {
    const RestoredScreen cases[] = {{gsOptions, &TOptMenu::PanelSprite},
                                    {gsOptionsKeyWait, &TOptMenu::PanelSprite},
                                    {gsOptionsCountryEdit, &TOptMenu::PanelSprite},
                                    {gsHelp, nullptr},
                                    {gsHighScores, nullptr}};
    for (const auto& c : cases) {
        Put("data/boss.dat", {1, c.state, 1, 0, 0, 0});
        Start();
        ASSERT_EQ(P->GameState(), c.state);
        EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart))) << int(c.state);
        EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miExit))) << int(c.state);
        if (c.optionsSprite) {
            EXPECT_TRUE(Visible(P->OptMenuObj.*c.optionsSprite)) << int(c.state);
        }
    }
}

TEST_F(ScreenChange, AKeyBoundAfterARestartInTheKeyWaitIsKept) {
    Put("data/boss.dat", {1, gsOptionsKeyWait, 1, 0, 0, 0});
    Start();
    Press(34); // G
    ASSERT_EQ(P->GameState(), gsOptions);
    P->OptSettings.SoundOn = 0; // what the sound-off button does
    Press(scan::Esc);
    ASSERT_EQ(P->GameState(), gsMainMenu);
    auto stored = ReadSettingsFile(File("data/settings.dat"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BossKey, 34);
    EXPECT_EQ(stored->SoundOn, 0);
}

} // namespace
