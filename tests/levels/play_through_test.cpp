// A scripted player walks through the first levels on the real frame dispatch: it walks
// right and keeps firing, jumps over what blocks it and over the gaps between wagons, and
// the test checks the counters, the HUD and the captions at every level change.
#include "level_fixture.h"

#include "core/keyboard.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int Z = 44; // holds the hero in place while it aims
constexpr int FrameBudget = 40000;

class PlayThrough : public LevelFixture, public ::testing::WithParamInterface<uint32_t> {
  protected:
    void Set(int key, bool down) {
        if (down)
            E().keyDown(key);
        else
            E().keyUp(key);
    }

    bool OnFoot() const {
        const THero& h = *P->Game.Hero;
        return !h.Rising && !h.Falling && !h.Lying && !h.JumpCrouch && !h.LandCrouch && !h.Dying;
    }

    // On a train the hero dies in the gap behind a wagon: jump when one is a little ahead.
    bool GapAhead() const {
        const TGame& g = P->Game;
        if (g.TrainLevel == 0) return false;
        const THero& h = *g.Hero;
        const long double front = h.X + h.HalfWidth;
        for (const TSceneryItem& w : g.Wagons) {
            if (w.Kind == 4) continue;
            const long double ahead = w.Pos.x + 12.4L - front;
            if (ahead > 2.5L && ahead < 4.5L) return true;
        }
        return false;
    }

    // A terrorist's shot is about to reach the hero standing: lying down lets it pass over.
    // A dead terrorist's missiles keep their flags but stand still and hidden: no threat.
    bool ShotComing() const {
        const THero& h = *P->Game.Hero;
        const long double top = h.GroundY + h.SupportLift + 1.9L, bottom = top - 3.8L;
        for (const auto& t : P->Game.Enemies)
            for (const auto& m : t->Missiles) {
                if (m->MissileFree || t->Dying) continue;
                const long double d = m->MissileX - h.X;
                const bool toward = (d > 0) == (std::cos(m->MissileAngle) < 0);
                if (toward && std::abs(d) < 5 && m->MissileY < top + 0.3L && m->MissileY > bottom)
                    return true;
            }
        return false;
    }

    // The nearest living terrorist ahead within reach of the gun, if any.
    const TEnemy* Target() const {
        const THero& h = *P->Game.Hero;
        const TEnemy* best = nullptr;
        for (const auto& t : P->Game.Enemies) {
            if (t->Dying || !P->engine.sprite(t->Sprite).visible) continue;
            const long double dx = t->X - h.X;
            if (dx < -0.5L || dx > 14) continue;
            if (!best || dx < best->X - h.X) best = t.get();
        }
        return best;
    }

    // A terrorist shot at for long without effect (behind a box, say) is passed by.
    const TEnemy* Fresh(const TEnemy* t) {
        if (t != aimed_) aimed_ = t, aimedFrames_ = 0;
        return ++aimedFrames_ > 200 ? nullptr : t;
    }

    // A live terrorist's shot a jump would run into.
    bool ShotInAir() const {
        const THero& h = *P->Game.Hero;
        for (const auto& t : P->Game.Enemies)
            for (const auto& m : t->Missiles)
                if (!t->Dying && !m->MissileFree && m->MissileX - h.X > -1 &&
                    m->MissileX - h.X < 12 && m->MissileY > h.Y && m->MissileY < h.Y + 8)
                    return true;
        return false;
    }

    // One frame of the scripted player: duck under shots, shoot the terrorist ahead (level,
    // diagonally up or down as it stands), walk on, jump over what blocks and over gaps.
    void Step() {
        const THero& h = H();
        auto keys = [&](bool right, bool up, bool down, bool z) {
            Set(scan::Right, right);
            Set(scan::Up, up);
            Set(scan::Down, down);
            Set(Z, z);
            Set(scan::LCtrl, true);
        };
        bool walking = false;
        if (P->GameState != gsPlaying || h.Dying) {
            keys(false, false, false, false);
            Set(scan::LCtrl, false);
        } else if (!jumping_ && (h.Lying || OnFoot()) && ShotComing()) {
            keys(false, false, true, false);
        } else if (h.Lying) {
            keys(false, false, false, false); // stands up again
        } else if (jumping_) {
            // Hold Up alone until the crouch ends in the rise, then steer right in the air.
            if (h.Rising || h.Falling) jumping_ = false;
            keys(!jumping_, jumping_, false, false);
        } else if (OnFoot() && (stuck_ >= 3 || GapAhead()) && (GapAhead() || !ShotInAir())) {
            jumping_ = true;
            stuck_ = 0;
            keys(false, true, false, false);
        } else if (const TEnemy* t = OnFoot() ? Fresh(Target()) : nullptr) {
            const long double dx = t->X - h.X, dy = t->Y - (h.Y + 0.5L);
            if (std::abs(dy) < 1.2L)
                keys(false, false, false, false); // level: stand and fire
            else if (dx > std::abs(dy) + 1.5L)
                walking = true, keys(true, false, false, false);
            else
                keys(true, dy > 0, dy < 0, true); // diagonal aim, held in place
        } else {
            walking = true;
            keys(true, false, false, false);
        }
        const int32_t before = h.ScrollDistance;
        Frame();
        ++frame_;
        if (walking && P->GameState == gsPlaying && OnFoot() && H().ScrollDistance == before)
            ++stuck_;
        else if (!walking || H().ScrollDistance != before)
            stuck_ = 0;
    }

    bool Printed(const std::string& text) {
        const auto texts = PrintedTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The HUD shows what the counters hold.
    void ExpectHudMatchesCounters(int32_t level) {
        EXPECT_EQ(G().GetLevel(), level);
        EXPECT_EQ(G().TrainLevel, level % 3 == 0 ? 1 : 0);
        EXPECT_EQ(E().sprite(G().LivesSprite()).texture, G().LivesTexture(G().GetLives()));
        EXPECT_EQ(E().sprite(G().EnergySprite).texture, G().EnergyTexture(G().GetEnergy()));
        EXPECT_EQ(E().sprite(G().WeaponSignSprite()).texture, G().WeaponSignTexture(1));
        EXPECT_TRUE(Visible(G().PanelSprite));
        EXPECT_TRUE(Printed("LEVEL" + std::to_string(level)));
        EXPECT_TRUE(Printed(std::to_string(G().GetScore())));
        EXPECT_EQ(G().GetArmor(), 0);
    }

    const TEnemy* aimed_ = nullptr;
    int frame_ = 0, stuck_ = 0, aimedFrames_ = 0;
    bool jumping_ = false;
};

// Disabled: the scripted player does not survive yet. It kills terrorists, but with every
// seed it loses its three lives to their shots on level 1 (about 900 ms of run time), so
// its ducking and aiming need more work before this can run.
TEST_P(PlayThrough, DISABLED_WalksFromLevel1ToLevel4) {
    Start(GetParam());
    NewGame();
    ASSERT_EQ(P->GameState, gsPlaying);
    Frame();
    ExpectHudMatchesCounters(1);

    std::set<int32_t> captions;
    int32_t playing = 1, livesBefore = G().GetLives(), scoreBefore = 0;
    for (int i = 0; i < FrameBudget && playing < 4; ++i) {
        const uint8_t state = P->GameState;
        Step();
        ASSERT_NE(P->GameState, gsHeroDead) << "game over on level " << playing;
        if (state == gsPlaying && P->GameState == gsLevelIntro) {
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
        if (state == gsLevelStart && P->GameState == gsPlaying) {
            playing = G().GetLevel();
            livesBefore = G().GetLives();
            scoreBefore = G().GetScore();
            Frame();
            ExpectHudMatchesCounters(playing);
            EXPECT_EQ(E().sound(P->Shell.RailwaySound).playing, playing == 3);
        }
    }
    EXPECT_EQ(playing, 4);
    EXPECT_TRUE(captions.count(2) && captions.count(3) && captions.count(4));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayThrough, ::testing::Values(3u, 11u, 2024u));

} // namespace
