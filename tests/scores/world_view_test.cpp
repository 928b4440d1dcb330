// The high-score screen's world view with the real program, screens and online client
// against a service on the loopback address: the boards load while the frame goes on (a
// spinner meanwhile), keys, pad and pointer move through rows, tabs and LOCAL SCORES, WATCH
// plays a row's run in the game to its end and comes back to the list, and a service that
// cannot be reached shows the notice, which Enter tries again.
#include "core/files.h"
#include "world/last_run.h"
#include "world/run_file.h"

#include "scores/game_end_fixture.h"
#include "scores/player_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WorldView : public GameEndFixture {
  protected:
    WorldView() : GameEndFixture("korvanta_world") {}

    void SetUp() override {
        GameEndFixture::SetUp();
        playerGames = true;
        Restart(service.Url());
    }

    TWorldScoresMenu& World() { return P->WorldScoresObj; }

    // HIGH SCORES, Down onto WORLD SCORES, Enter.
    void OpenWorldView() {
        P->MainMenuObj.ChooseHighScores();
        if (P->RecordsMenuObj.Selection != tbWorld) Press(scan::Down);
        ASSERT_EQ(P->RecordsMenuObj.Selection, tbWorld);
        Press(scan::Enter);
        ASSERT_EQ(P->GameState(), gsWorldScores);
    }

    bool Loaded() {
        return FramesUntil([&] { return World().Status != TWorldScoresMenu::Boards::Loading; });
    }

    // A short game of the player's, walked and left: its recording, as the service keeps it.
    std::string PlayAShortGame() {
        StartAGame();
        EXPECT_EQ(P->GameState(), gsPlaying);
        E().keyDown(P->Controls.Keys[caRight][0]);
        Frame(150);
        E().keyUp(P->Controls.Keys[caRight][0]);
        Press(scan::Esc);
        P->ExitMenuObj.Selected = dcYes;
        Press(scan::Enter);
        if (P->GameState() == gsEntryName) Press(scan::Esc);
        EXPECT_EQ(P->GameState(), gsMainMenu);
        const auto bytes = ReadFileBytes(saveRoot / kLastRunFile, kRunMostFileBytes);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    void PointAt(double x, double y) {
        E().mouseMove(float((x + 16) / 32.0), float((12 - y) / 24.0));
        Frame();
    }
    void ClickAt(double x, double y) {
        PointAt(x, y);
        E().mouseClick(0);
        Frame();
    }

    PlayerService service;
};

std::string Board(const std::string& rows) {
    return R"({"daily":"2027-01-04","results":[)" + rows + "]}";
}

TEST_F(WorldView, TheBoardsLoadWhileTheFrameGoesOnAndTheKeysMoveThroughThem) {
    service.SetYesterdayBoard(Board(R"({"rank":1,"name":"Ada","country":"Peru","score":900,)"
                                    R"("check":"verified","run":"/runs/5.krun"},)"
                                    R"({"rank":2,"name":"Bob","score":40,"check":"pending"})"));
    OpenWorldView();
    EXPECT_EQ(World().Status, TWorldScoresMenu::Boards::Loading);
    EXPECT_TRUE(E().sprite(World().Spinner.Dots[0]).visible);
    Frame();
    EXPECT_TRUE(Shows("Loading the world's scores..."));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(World().Status, TWorldScoresMenu::Boards::Loaded);
    EXPECT_FALSE(E().sprite(World().Spinner.Dots[0]).visible);
    Frame();
    EXPECT_TRUE(Shows("No results this week yet"));
    EXPECT_EQ(World().Row, 0) << "no row to hold the focus: LOCAL SCORES has it";

    Press(scan::Right);
    EXPECT_EQ(World().Tab, wtYesterday);
    EXPECT_TRUE(Shows("Ada") && Shows("Peru") && Shows("900") && Shows("Bob"));
    EXPECT_TRUE(Shows("WATCH")) << "the verified run may be watched";
    Press(scan::Down);
    EXPECT_EQ(World().Row, 1);
    Press(scan::Down);
    EXPECT_EQ(World().Row, 2);
    Press(scan::Enter); // Bob's run is pending: none to watch
    EXPECT_TRUE(Shows("This result has no run to watch"));
    EXPECT_EQ(P->GameState(), gsWorldScores);
    Press(scan::Down);
    EXPECT_EQ(World().Row, 0);
    Press(scan::Enter); // LOCAL SCORES
    EXPECT_EQ(P->GameState(), gsHighScores);
    EXPECT_TRUE(E().sprite(P->RecordsMenuObj.TableSprite).visible);
    EXPECT_FALSE(E().sprite(World().PanelSprite).visible);
    OpenWorldView();
    Press(scan::Esc);
    EXPECT_EQ(P->GameState(), gsHighScores);
}

// WATCH plays the row's run in the game to its end, and the list comes back as it was.
TEST_F(WorldView, WatchPlaysARunToItsEndAndComesBackToTheList) {
    const std::string run = PlayAShortGame();
    ASSERT_FALSE(run.empty());
    service.SetYesterdayBoard(Board(R"({"rank":1,"name":"Ada","score":0,"check":"verified",)"
                                    R"("run":")" +
                                    service.AddRun(run) + R"("})"));
    OpenWorldView();
    ASSERT_TRUE(Loaded());
    Press(scan::Right);
    Press(scan::Down);
    ASSERT_EQ(World().Row, 1);
    Press(scan::Enter);
    EXPECT_TRUE(World().Fetching || P->GameState() == gsWatchingRun);
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsWatchingRun; }));
    ASSERT_TRUE(P->Watching.replay);
    EXPECT_TRUE(E().sprite(P->Assets.MenuBackgroundSprite).visible == false);
    ASSERT_TRUE(FramesUntil([&] { return P->Watching.replay->Ended(); }, 400));
    EXPECT_EQ(P->Watching.replay->Verdict().Text(), "verified");
    Frame();
    EXPECT_TRUE(Shows("Replay over: verified"));
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsWorldScores);
    EXPECT_EQ(World().Tab, wtYesterday);
    EXPECT_EQ(World().Row, 1);
    Frame();
    EXPECT_TRUE(Shows("Ada")) << "the list as it was, not asked for again";
    EXPECT_TRUE(E().sprite(World().PanelSprite).visible);
    EXPECT_FALSE(P->engine.heldTicks()) << "the clock goes on again";

    // Esc leaves a watch at once too.
    Press(scan::Enter);
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsWatchingRun; }));
    Frame(5);
    Press(scan::Esc);
    EXPECT_EQ(P->GameState(), gsWorldScores);
}

TEST_F(WorldView, AServiceThatCannotBeReachedShowsTheNoticeAndEnterTriesAgain) {
    service.GoDown(true);
    OpenWorldView();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(World().Status, TWorldScoresMenu::Boards::Offline);
    Frame();
    EXPECT_TRUE(Shows("The score service cannot be reached"));
    EXPECT_TRUE(Shows("ENTER tries again"));
    service.GoDown(false);
    service.SetYesterdayBoard(Board(R"({"rank":1,"name":"Ada","score":900})"));
    Press(scan::Enter);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(World().Status, TWorldScoresMenu::Boards::Loaded);

    // A service that never answers ends in the notice too, once its time is up.
    Restart(GameEndFixture::service.Url());
    OpenWorldView();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(World().Status, TWorldScoresMenu::Boards::Offline);
}

TEST_F(WorldView, ThePointerAndThePadWorkAsOnTheOtherScreens) {
    service.SetYesterdayBoard(Board(R"({"rank":1,"name":"Ada","score":900},)"
                                    R"({"rank":2,"name":"Bob","score":800})"));
    P->MainMenuObj.ChooseHighScores();
    PointAt(-7.5, -10.6); // WORLD SCORES, under Clear and View
    EXPECT_EQ(P->RecordsMenuObj.Selection, tbWorld);
    ClickAt(-7.5, -10.6);
    ASSERT_EQ(P->GameState(), gsWorldScores);
    ASSERT_TRUE(Loaded());
    ClickAt(kWorldTabX[wtYesterday], kWorldTabY - 0.2);
    EXPECT_EQ(World().Tab, wtYesterday);
    PointAt(-8, WorldRowY(2) - 0.2);
    EXPECT_EQ(World().Row, 2);
    ClickAt(-8, WorldRowY(1) - 0.2); // no run: the row takes the focus and says so
    EXPECT_EQ(World().Row, 1);
    EXPECT_TRUE(Shows("This result has no run to watch"));

    // The pad's d-pad and A stand for the arrows and Enter.
    E().padAdded(1);
    for (auto button : {engine::PadInput::Down, engine::PadInput::Down, engine::PadInput::A}) {
        E().padButton(1, button, true);
        Frame();
        E().padButton(1, button, false);
        Frame();
    }
    EXPECT_EQ(P->GameState(), gsHighScores) << "down past Bob to LOCAL SCORES, and A";

    ClickAt(-7.5, -10.6);
    ASSERT_EQ(P->GameState(), gsWorldScores);
    ClickAt(9.4, 2.7); // START, beside the view
    EXPECT_EQ(P->GameState(), gsStartChoice);
}

} // namespace
