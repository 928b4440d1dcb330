// A level does not hurt a hero who stands where it starts: the player has time to act.
#include "level_fixture.h"

namespace {

struct StartCase {
    int32_t level;
    uint32_t seed;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "level " << c.level << ", seed " << c.seed;
}

std::vector<StartCase> StartCases() {
    std::vector<StartCase> cases;
    for (int32_t level : {3, 6, 9, 1, 2, 4})
        for (uint32_t seed = 1; seed <= 5; ++seed) cases.push_back({level, seed});
    return cases;
}

class StandingStill : public LevelFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StandingStill, For300FramesCostsNothing) {
    Start(GetParam().seed, true, GetParam().level);
    ASSERT_EQ(G().GetLevel(), GetParam().level);
    ASSERT_EQ(P->GameState(), gsPlaying);
    Frame(300);
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(G().GetEnergy(), 5);
    // A death would give the energy back with the next try.
    EXPECT_EQ(G().GetLives(), 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, StandingStill, ::testing::ValuesIn(StartCases()),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

} // namespace
