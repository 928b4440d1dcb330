// Drawing between steps changes nothing the game does: the same play, once in fixed steps
// one by one and once through the engine's display loop at 144 Hz with sprites drawn
// between the steps, ends in the same state, byte for byte.
#include "app/run.h"
#include "level_fixture.h"

#include <algorithm>
#include <string>

namespace {

class SmoothMotion : public LevelFixture {
  protected:
    std::string Play(bool paced) {
        Start(7, true);
        // Walk right with the fire key tapped, as a player does, keyed to the frame.
        E().setStepObserver([this] {
            uint64_t f = P->Frames;
            if (f == 5) E().keyDown(205);
            if (f % 30 == 10) E().keyDown(29);
            if (f % 30 == 12) E().keyUp(29);
            if (f == 400) E().keyUp(205);
        });
        constexpr uint64_t kSteps = 600;
        const uint64_t end = P->Frames + kSteps;
        if (!paced) {
            while (P->Frames < end) Frame();
        } else {
            const double start = clock.nowMs() + 15.0;
            for (int k = 0; P->Frames < end; ++k) {
                clock.setPrecise(start + k * 1000.0 / 144);
                E().pump();
                BetweenFrames(*P, P->FrameTick);
            }
        }
        E().setStepObserver(nullptr);
        // Every sprite's place, picture and visibility: animation frames follow the ticks.
        std::string scene = StateJson(*P);
        for (Handle h = 1; h < 20000; ++h) {
            auto s = E().sprite(h);
            if (!s.exists) continue;
            scene += std::to_string(h) + ":" + std::to_string(s.location.x) + "," +
                     std::to_string(s.location.y) + "," + std::to_string(s.texture) + "," +
                     std::to_string(s.visible) + " ";
        }
        return scene + std::to_string(double(H().X)) + " " + std::to_string(double(H().Y));
    }
};

TEST_F(SmoothMotion, TheSamePlayEndsInTheSameStateWithAndWithoutIt) {
    std::string stepped = Play(false);
    std::string paced = Play(true);
    EXPECT_EQ(paced, stepped);
    EXPECT_NE(stepped.find("\"state\": "), std::string::npos);
    EXPECT_GT(std::count(stepped.begin(), stepped.end(), ':'), 100) << "the scene was read";
}

} // namespace
