// A program over a save folder that plays a game to its end, with the real screens,
// levels and online client, and sends the result to a score service on the loopback
// address: what the scenario tests of a game's end share.
#pragma once

#include "app/form.h"
#include "app/program.h"
#include "core/keys.h"
#include "world/hero/hero_damage.h"

#include "common/key_press.h"
#include "common/program_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

class GameEndFixture : public ProgramFixture {
  protected:
    using ProgramFixture::ProgramFixture;

    // A new program over the same save folder (the copy a self-restart launches), sending
    // to the service at `url`.
    void Restart(const std::string& url) {
        MakeProgram();
        P->OnlineClient.config.service = url;
        P->OnlineClient.config.limits = {std::chrono::milliseconds(300),
                                         std::chrono::milliseconds(600), 64 * 1024};
        ASSERT_TRUE(FormCreate(*P));
        Frame();
    }

    void AltEnter() {
        E().keyDown(scan::LAlt);
        E().keyDown(scan::Enter);
        Frame();
        E().keyUp(scan::Enter);
        E().keyUp(scan::LAlt);
        ASSERT_TRUE(P->Form.Timers[2].Enabled) << "the restart is under way";
    }

    // As the program's own loop: the clock, a frame, then the form's timers.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(15);
            E().frame();
            BetweenFrames(*P, P->FrameTick);
        }
    }

    void Press(int key, bool shift = false) {
        const auto frame = [this] { Frame(); };
        if (shift)
            PressKey(E(), frame, key, {scan::LShift});
        else
            PressKey(E(), frame, key);
    }

    // Frames until the state is `state` (at most `limit` frames).
    bool RunUntil(uint8_t state, int limit = 2000) {
        for (int i = 0; i < limit && P->GameState() != state; ++i) {
            Frame();
            if (P->OnlineClient.Running())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return P->GameState() == state;
    }

    // Frames, a little apart for the online client's thread, until `done` (at most `limit`).
    bool FramesUntil(const std::function<bool()>& done, int limit = 500) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Starts a game and plays it to its end: the last life's energy is shot away.
    void PlayToTheEnd(int32_t score) {
        PlayToTheDeathWait(score);
        ASSERT_TRUE(RunUntil(gsEntryName, 400)); // the two waits of the game-over picture
    }

    // START, and GAME where START offers the daily run beside a game.
    void StartAGame() {
        P->MainMenuObj.Select(miStart);
        Press(scan::Enter);
        if (P->GameState() != gsStartChoice) return;
        EXPECT_EQ(P->StartChoiceObj.Selected, scGame) << "a game is the choice at hand";
        Press(scan::Enter);
    }

    void PlayToTheDeathWait(int32_t score) {
        StartAGame();
        ASSERT_EQ(P->GameState(), gsPlaying);
        Frame(20);
        P->Game.SetLives(1);
        P->Game.SetScore(score); // what the level's kills would have brought
        for (int i = 0; i < 10 && P->Game.GetEnergy() > 0; ++i) DamageHero(*P, 1);
        ASSERT_TRUE(RunUntil(gsHeroDead));
        EXPECT_TRUE(E().sprite(P->Assets.GameOverSprite).visible);
    }

    // "A" typed as the name, OK, and Yes to sending: the result is on its way.
    void SendAsA() {
        TypeText(
            E(), [this] { Frame(); }, "A");
        Press(scan::Enter);
        Press(scan::Up);
        Press(scan::Up); // OK
        Press(scan::Enter);
        ASSERT_EQ(P->GameState(), gsConfirmSendResult);
        P->ExitMenuObj.Selected = dcYes;
        // The frame of the press sends; a service on the same machine may have answered by
        // the next, whose start takes the answer.
        E().keyDown(scan::Enter);
        Frame();
        ASSERT_EQ(P->GameState(), gsSending);
        E().keyUp(scan::Enter);
        Frame();
    }

    // Whether the frame printed `text`.
    bool Shows(const std::string& text) {
        for (const auto& print : E().prints())
            if (print.text == text) return true;
        return false;
    }
};
