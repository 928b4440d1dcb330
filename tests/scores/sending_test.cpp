/*
 * Checks what the program does with a finished sending. The fixture starts a program and points
 * its client at a loopback service; SendAndWait then enters a name, changes to gsSending and waits
 * for the run to end. The state moves on only when the test calls CarryOutSendOutcome, which
 * returns true when it has acted on an outcome.
 */
#include "menus/sending.h"

#include "app/form.h"
#include "app/program.h"
#include "scores/codec.h"

#include "common/program_fixture.h"
#include "scores/loopback_service.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class Sending : public ProgramFixture {
  protected:
    Sending() : ProgramFixture("korvanta_sending") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        MakeProgram();
        ASSERT_TRUE(FormCreate(*P));
        Frame();
        // Set before any run starts, so that the first sending already goes to the loopback
        // service with short time-outs.
        P->OnlineClient.config.service = service.Url();
        P->OnlineClient.config.limits = {300ms, 600ms, 64 * 1024};
        P->Game.SetScore(4321);
        const std::string country = "Chile";
        // The text has its length kept beside it, so both must be set together.
        P->Settings.CountryLength = static_cast<uint8_t>(country.size());
        std::copy(country.begin(), country.end(), P->Settings.Country.begin());
    }

    void Frame() {
        clock.advance(15);
        E().frame();
    }

    // The send dialog's Yes as the screens will give it.
    void SendAndWait() {
        P->RecordInputMenuObj.NameLength = 3;
        std::copy_n("Ada", 3, P->RecordInputMenuObj.NameLine.begin());
        P->ChangeState(gsSending); // which starts the run
        for (int i = 0; i < 3000 && P->OnlineClient.Running(); ++i)
            std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(P->OnlineClient.Running());
    }

    LoopbackService service;
};

TEST_F(Sending, ASentResultReturnsToTheMainMenuOnTheFrameThread) {
    SendAndWait();
    EXPECT_EQ(P->GameState(), gsSending); // nothing changes until the frame carries it out
    EXPECT_TRUE(CarryOutSendOutcome(*P));
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_TRUE(E().sprite(P->MainMenuObj.PassiveSprites[0]).visible);
    // The outcome was used up by the first call, so a second one changes nothing.
    EXPECT_FALSE(CarryOutSendOutcome(*P));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(scores::DecodeText(requests[1].inf),
              scores::SubmissionText("Ada", 4321, "d", "Chile"));
}

TEST_F(Sending, AFailedConnectionOpensTheConnectFailedDialog) {
    service.Answer("ERR");
    SendAndWait();
    EXPECT_TRUE(CarryOutSendOutcome(*P));
    EXPECT_EQ(P->GameState(), gsConnectFailed);
    // Yes in that dialog starts a new run.
    service.Answer("OK");
    SendAndWait();
    EXPECT_TRUE(CarryOutSendOutcome(*P));
    EXPECT_EQ(P->GameState(), gsMainMenu);
}

TEST_F(Sending, AnOutcomeReachesOnlyTheWaitingDialog) {
    SendAndWait();
    // The run has ended but its outcome is not yet carried out when another dialog takes over. It
    // must not pull the player out of that dialog.
    P->ChangeState(gsConfirmExitGame);
    EXPECT_FALSE(CarryOutSendOutcome(*P));
    EXPECT_EQ(P->GameState(), gsConfirmExitGame);
}

} // namespace
