// A whole game's end with the real screens, levels and online client: the last life is
// lost, the score enters the table, a name and a country are typed and the result goes to
// a score service on the loopback address; the connect-failed dialog retries and gives up.
#include "menus/records_menu.h"
#include "scores/codec.h"
#include "shell/keyboard.h"
#include "world/level.h"
#include "world/savegame.h"

#include "scores/game_end_fixture.h"
#include "scores/loopback_service.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

class Scenario : public GameEndFixture {
  protected:
    Scenario() : GameEndFixture("korvanta_scenario") {}

    void SetUp() override {
        GameEndFixture::SetUp();
        Restart(service);
    }

    using GameEndFixture::Restart;
    void Restart(LoopbackService& to) { Restart(to.Url()); }

    LoopbackService service;
};

TEST_F(Scenario, AFinishedGameIsEnteredSentAndListed) {
    PlayToTheEnd(2500);
    EXPECT_EQ(P->EntryPosition, 1);
    // Name "Ada", then down to the country line: "Peru".
    TypeText(
        E(), [this] { Frame(); }, "Ada");
    Press(scan::Down);
    ASSERT_EQ(P->GameState(), gsEntryCountry);
    for (int i = 0; i < 10; ++i) Press(scan::Backspace);
    TypeText(
        E(), [this] { Frame(); }, "Peru");
    Press(scan::Down); // OK
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsConfirmSendResult);
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsMainMenu));

    // The service got the check and the submission with the typed result.
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].check);
    const auto text = scores::DecodeText(requests[1].inf);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("|name=Ada|score=2500|"), std::string::npos) << *text;
    EXPECT_NE(text->find("|add=Peru|"), std::string::npos) << *text;

    // Back at the main menu with a new game; the table shows the new line.
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_EQ(P->Game.GetScore(), 0);
    P->MainMenuObj.Select(miHighScores);
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsHighScores);
    // On the first line, its name and score highlighted as the player's new entry.
    std::vector<engine::PrintView> line;
    for (const auto& print : E().prints())
        if (print.position.y == TableLineY(1)) line.push_back(print);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].text, "Ada");
    EXPECT_EQ(line[1].text, "2500");
    EXPECT_LT(line[0].b, 0.5f);
}

TEST_F(Scenario, ConnectFailedRetriesWithYesAndShowsTheLocalTableWithNo) {
    service.Answer("ERR");
    PlayToTheEnd(700);
    EXPECT_EQ(P->EntryPosition, 5);
    Press(scan::Enter); // the name as it stands
    Press(scan::Up);    // CANCEL
    Press(scan::Up);    // OK
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsConfirmSendResult);
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsConnectFailed));
    Frame();
    bool red = false;
    for (const auto& print : E().prints()) red |= print.text == "Can't connect" && print.g == 0;
    EXPECT_TRUE(red);

    service.Answer("OK|Korvanta|1|600|p1|"); // Yes: a new run, which now gets through
    P->ExitMenuObj.Selected = dcYes;
    const size_t before = service.Requests().size();
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsMainMenu));
    EXPECT_EQ(service.Requests().size(), before + 2);

    // A second game's result, refused again; No shows the local table.
    service.Answer("ERR");
    PlayToTheEnd(650);
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiOk); // the form keeps its selection
    Press(scan::Enter);                               // ends the typing of the name
    Press(scan::Enter);                               // OK
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsConnectFailed));
    Press(scan::Right); // No
    Press(scan::Enter);
    EXPECT_EQ(P->GameState(), gsHighScores);
    EXPECT_TRUE(E().sprite(P->RecordsMenuObj.TableSprite).visible);
    EXPECT_EQ(P->HighScores[4].Score, 700);
    EXPECT_EQ(P->HighScores[5].Score, 650);
}

TEST_F(Scenario, TheEntryFormStandsInFrontOfTheHudAndThePointerInFrontOfAll) {
    PlayToTheEnd(2500);
    const Handle hud[] = {HUD().PanelSprite, HUD().EnergySprite, HUD().WeaponSignSprite,
                          HUD().LivesSprite, HUD().ChargeSprite};
    const auto order = E().drawOrder(); // the visible sprites, back to front
    const auto place = [&](Handle h) { return std::find(order.begin(), order.end(), h); };
    const auto form = place(P->RecordInputMenuObj.FrameSprite);
    ASSERT_NE(form, order.end());
    for (Handle h : hud) {
        ASSERT_NE(place(h), order.end()) << "the finished game's HUD stays on screen";
        EXPECT_LT(place(h), form);
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), P->Assets.CursorSprite);
}

TEST_F(Scenario, ARestartDuringTheDeathWaitKeepsTheFinishedGamesScore) {
    PlayToTheDeathWait(2500);
    AltEnter();
    Restart(service);
    ASSERT_EQ(P->GameState(), gsHeroDead);
    EXPECT_EQ(P->Game.GetScore(), 2500);
    EXPECT_TRUE(E().sprite(P->Assets.GameOverSprite).visible);
    ASSERT_TRUE(RunUntil(gsEntryName, 400));
    EXPECT_EQ(P->EntryPosition, 1);
    EXPECT_TRUE(E().sprite(P->Assets.MenuBackgroundSprite).visible) << "no world came back";
    EXPECT_TRUE(E().sprite(P->RecordInputMenuObj.FrameSprite).visible);
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/result.dat")) << "kept for a crash";
}

// The submission reached the service but its answer had not come: the next copy sends
// that same submission, with no new check, and the player hears it was sent.
TEST_F(Scenario, ARestartWhileSendingSendsTheSameSubmissionAgain) {
    service.FallSilentOnSubmission();
    PlayToTheEnd(1500);
    SendAsA();
    for (int i = 0; i < 3000 && service.Requests().size() < 2; ++i) {
        Frame();
        std::this_thread::sleep_for(1ms);
    }
    const auto first = service.Requests();
    ASSERT_EQ(first.size(), 2u);
    AltEnter();
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/sending.dat"));

    LoopbackService later;
    later.AnswerSubmission("OK|rank=3");
    later.HoldSubmissionAnswers();
    Restart(later);
    ASSERT_EQ(P->GameState(), gsSending);
    later.LetSubmissionAnswersGo();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto again = later.Requests();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].check);
    EXPECT_EQ(again[0].inf, first[1].inf);
    Frame();
    EXPECT_TRUE(Shows("Result sent: world rank 3"));
    EXPECT_EQ(P->HighScores[0].Score, 1500) << "stored once, before the restart";
    EXPECT_EQ(P->HighScores[1].Score, 1000);
    EXPECT_FALSE(std::filesystem::exists(saveRoot / "data/sending.dat"));
}

// No answer came to the submission: YES at connect-failed, in this copy or the next, sends
// it again as it was.
TEST_F(Scenario, AnUnansweredSubmissionIsSentAgainAsItWas) {
    service.FallSilentOnSubmission();
    PlayToTheEnd(1500);
    SendAsA();
    ASSERT_TRUE(RunUntil(gsConnectFailed)); // the client's time limit
    const auto first = service.Requests();
    ASSERT_EQ(first.size(), 2u);
    AltEnter();

    LoopbackService later;
    Restart(later);
    ASSERT_EQ(P->GameState(), gsConnectFailed);
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto again = later.Requests();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].inf, first[1].inf);
    Frame();
    EXPECT_TRUE(Shows("Result sent"));
}

TEST_F(Scenario, ARefusedResultSaysSoAndYesAsksForANewCheck) {
    service.AnswerSubmission("ERR|check value used");
    PlayToTheEnd(1500);
    SendAsA();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(RunUntil(gsConnectFailed));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused the result: check value used"),
              std::string::npos);
    Frame();
    EXPECT_TRUE(Shows("Result refused"));
    EXPECT_TRUE(Shows("YES tries again"));
    EXPECT_FALSE(Shows("Can't connect"));

    service.AnswerSubmission("OK");
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_TRUE(requests[2].check);
}

// A game resumed at its send dialog, sent, and the program dies before the service
// answered: the next start sends that same submission, not a second one.
TEST_F(Scenario, ACrashWhileAResumedGameIsSentSendsTheSameSubmissionAgain) {
    service.FallSilentOnSubmission();
    PlayToTheEnd(1500);
    TypeText(
        E(), [this] { Frame(); }, "A");
    Press(scan::Enter);
    Press(scan::Up);
    Press(scan::Up); // OK
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsConfirmSendResult);
    AltEnter();
    Restart(service);
    ASSERT_EQ(P->GameState(), gsConfirmSendResult);
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsSending);
    for (int i = 0; i < 400 && service.Requests().size() < 2; ++i) {
        Frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(service.Requests().size(), 2u) << "the check and the submission";
    Frame();

    LoopbackService later; // the program dies; the next start finds a service that answers
    Restart(later);
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto requests = later.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].check) << "no second check: the same submission";
    EXPECT_EQ(requests[0].inf, service.Requests()[1].inf);
}

// Each copy a restart brings back has no world; a restart taken there again, as often as
// the player likes, still carries the result on to the next copy.
class RestartsInARow : public Scenario, public ::testing::WithParamInterface<int> {
  protected:
    bool ResultFileLeft() { return std::filesystem::exists(saveRoot / "data/result.dat"); }
};

TEST_P(RestartsInARow, DuringTheDeathWaitAndTheFormThatFollows) {
    PlayToTheDeathWait(2500);
    for (int i = 1; i <= GetParam(); ++i) {
        AltEnter();
        Restart(service);
        ASSERT_EQ(P->GameState(), gsHeroDead) << "restart " << i;
        Frame();
        EXPECT_TRUE(Shows("SCORE 2500")) << "restart " << i;
        EXPECT_FALSE(E().sprite(P->Assets.CursorSprite).visible) << "not over the picture";
        Frame(3); // part of the wait runs before the next restart
    }
    ASSERT_TRUE(RunUntil(gsEntryName, 400));
    EXPECT_EQ(P->EntryPosition, 1);
    EXPECT_TRUE(E().sprite(P->Assets.CursorSprite).visible);
    Frame();
    EXPECT_TRUE(Shows("Your score is 2500"));
    EXPECT_TRUE(ResultFileLeft()) << "kept, until the game ends, for a crash";

    TypeText(
        E(), [this] { Frame(); }, "A"); // then a restart while the name is typed
    AltEnter();
    Restart(service);
    ASSERT_EQ(P->GameState(), gsEntryName);
    EXPECT_EQ(P->EntryPosition, 1);
    EXPECT_EQ(P->RecordInputMenuObj.NameText(), "A");
    Frame();
    EXPECT_TRUE(Shows("Your score is 2500"));
    EXPECT_TRUE(E().sprite(P->Assets.MenuBackgroundSprite).visible);
    EXPECT_TRUE(E().sprite(P->RecordInputMenuObj.FrameSprite).visible);

    Press(scan::Down);
    Press(scan::Down); // OK
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsConfirmSendResult);
    EXPECT_EQ(P->HighScores[0].Score, 2500);

    // The program dies there: the next start offers to send the result, stored once.
    Restart(service);
    EXPECT_EQ(P->GameState(), gsConfirmSendResult);
    EXPECT_EQ(P->HighScores[0].Score, 2500) << "stored once";
    EXPECT_EQ(P->HighScores[1].Score, 1000);
    P->ExitMenuObj.Selected = dcNo;
    Press(scan::Enter);
    EXPECT_EQ(P->GameState(), gsHighScores);
    EXPECT_FALSE(ResultFileLeft()) << "the game has ended";
    Restart(service); // a later start: no trace of the finished game
    EXPECT_EQ(P->GameState(), gsMainMenu);
}

// Nothing reached the silent service: each copy asks for a check again, until one gets an
// answer and sends the result once.
TEST_P(RestartsInARow, WhileSending) {
    service.FallSilent();
    PlayToTheEnd(1500);
    SendAsA();
    for (int i = 1; i <= GetParam(); ++i) {
        ASSERT_EQ(P->GameState(), gsSending) << "restart " << i;
        AltEnter();
        Restart(service);
        ASSERT_EQ(P->GameState(), gsSending) << "restart " << i;
        EXPECT_EQ(P->Game.GetScore(), 1500) << "restart " << i;
        EXPECT_EQ(P->EntryPosition, 1) << "restart " << i;
        EXPECT_TRUE(E().sprite(P->Assets.MenuBackgroundSprite).visible);
        EXPECT_FALSE(E().sprite(P->ExitMenuObj.YesSprite).visible);
    }
    LoopbackService later;
    later.Answer("OK|Korvanta|1|600|p2|");
    AltEnter();
    Restart(later);
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto requests = later.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto text = scores::DecodeText(requests[1].inf);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("|name=A|score=1500|"), std::string::npos) << *text;
    EXPECT_NE(text->find("|p=p2|"), std::string::npos) << *text;
    EXPECT_FALSE(ResultFileLeft());
    EXPECT_EQ(P->HighScores[0].Score, 1500) << "stored once";
    EXPECT_EQ(P->HighScores[1].Score, 1000);
}

INSTANTIATE_TEST_SUITE_P(TwoAndThree, RestartsInARow, ::testing::Values(2, 3));

} // namespace
