// The scripted player walks through the first levels on the real frame dispatch, and the
// test checks the counters, the HUD and the captions at every level change.
#include "scripted_player.h"

#include <algorithm>
#include <set>

namespace {

constexpr int FrameBudget = 40000;

class PlayThrough : public ScriptedPlayer, public ::testing::WithParamInterface<uint32_t> {
  protected:
    bool Printed(const std::string& text) {
        const auto texts = PrintedTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The HUD shows what the counters hold.
    void ExpectHudMatchesCounters(int32_t level) {
        EXPECT_EQ(G().GetLevel(), level);
        EXPECT_EQ(G().TrainLevel, level % 3 == 0 ? 1 : 0);
        EXPECT_EQ(E().sprite(HUD().LivesSprite).texture, HUD().LivesTexture(G().GetLives()));
        EXPECT_EQ(E().sprite(HUD().EnergySprite).texture, HUD().EnergyTexture(G().GetEnergy()));
        EXPECT_EQ(E().sprite(HUD().WeaponSignSprite).texture,
                  HUD().WeaponSignTexture(G().Weapon()));
        EXPECT_TRUE(Visible(HUD().PanelSprite));
        EXPECT_TRUE(Printed("LEVEL" + std::to_string(level)));
        EXPECT_TRUE(Printed(std::to_string(G().GetScore())));
        EXPECT_EQ(Visible(HL().ArmorSprite), G().GetArmor() > 0);
    }
};

TEST_P(PlayThrough, WalksFromLevel1ToLevel4) {
    Start(GetParam());
    NewGame();
    ASSERT_EQ(P->GameState(), gsPlaying);
    Frame();
    ExpectHudMatchesCounters(1);

    std::set<int32_t> captions;
    int32_t playing = 1, livesBefore = G().GetLives(), scoreBefore = 0;
    for (int i = 0; i < FrameBudget && playing < 4; ++i) {
        const uint8_t state = P->GameState();
        Step();
        ASSERT_NE(P->GameState(), gsHeroDead) << "game over on level " << playing;
        if (state == gsPlaying && P->GameState() == gsLevelIntro) {
            // The level was walked to its end, or a life was lost and it comes again.
            const bool lifeLost = G().GetLives() < livesBefore;
            Frame();
            const int32_t coming = lifeLost ? playing : playing + 1;
            EXPECT_TRUE(Printed("Level " + std::to_string(coming)));
            captions.insert(coming);
            EXPECT_GE(G().GetScore(), scoreBefore);
            if (lifeLost) {
                EXPECT_EQ(G().GetEnergy(), 5);
            }
        }
        if (state == gsLevelStart && P->GameState() == gsPlaying) {
            playing = G().GetLevel();
            livesBefore = G().GetLives();
            scoreBefore = G().GetScore();
            Frame();
            ExpectHudMatchesCounters(playing);
            EXPECT_EQ(E().sound(P->Assets.RailwaySound).playing, playing == 3);
        }
    }
    EXPECT_EQ(playing, 4);
    EXPECT_TRUE(captions.count(2) && captions.count(3) && captions.count(4));
}

// Each seed plays the same game every run. The player reaches level 4 with about nine seeds
// in ten, so a seed that starts failing after a change to the game's rules may only need
// a better player; one that fails after any other change points at a fault.
INSTANTIATE_TEST_SUITE_P(Seeds, PlayThrough, ::testing::Values(3u, 12u, 2024u));

} // namespace
