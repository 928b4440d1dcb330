/*
 * Checks how a result is ranked and entered in the ten-entry high-score table, in memory only.
 * EntryPositionFor turns a score into a place, and InsertResult moves the entries from that place
 * down by one and writes the new one there. Places count from 1, with 0 for no place, while the
 * array counts from 0, so place 3 is t[2].
 */
#include "scores/high_scores.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::vector<int32_t> Scores(const THighScoreTable& t) {
    std::vector<int32_t> s;
    for (const auto& e : t) s.push_back(e.Score);
    return s;
}

TEST(HighScoreTable, DefaultTableIsTenAnonymousFromAThousandDown) {
    const THighScoreTable t = DefaultHighScores();
    EXPECT_EQ(Scores(t), (std::vector<int32_t>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    for (const auto& e : t) {
        EXPECT_EQ(e.NameText(), "Anonymous");
        EXPECT_EQ(e.Unused, 0);
    }
}

// Equality is not enough: 1000 ties with the first entry and gets place 2, and 100 ties with the
// last and gets none. 550 beats 500, the sixth entry, so its place is 6.
TEST(HighScoreTable, AScoreMustBeatAnEntryStrictlyToTakeItsPlace) {
    const THighScoreTable t = DefaultHighScores();
    const struct {
        int32_t score, position;
    } cases[] = {{1000, 2}, {1001, 1}, {100, 0}, {101, 10},
                 {550, 6},  {0, 0},    {-5, 0},  {INT_MAX, 1}};
    for (auto c : cases) EXPECT_EQ(EntryPositionFor(t, c.score), c.position) << c.score;
}

// The first 700 beats only 600 and gets place 5; the second also has to pass that new entry and
// gets place 6.
TEST(HighScoreTable, EqualScoresKeepTheirOrderAndTheNewOneGoesBelow) {
    THighScoreTable t = DefaultHighScores();
    ASSERT_TRUE(InsertResult(t, EntryPositionFor(t, 700), "First", 700));
    ASSERT_TRUE(InsertResult(t, EntryPositionFor(t, 700), "Second", 700));
    EXPECT_EQ(t[3].NameText(), "Anonymous");
    EXPECT_EQ(t[4].NameText(), "First");
    EXPECT_EQ(t[5].NameText(), "Second");
}

TEST(HighScoreTable, EnteringFirstMovesAllDownAndDropsTheOldTenth) {
    THighScoreTable t = DefaultHighScores();
    // Marks the ninth entry, since the default names are all alike and could not show which one
    // moved.
    t[8].Name[0] = 'B';
    ASSERT_TRUE(InsertResult(t, 1, "Winner", 5000));
    EXPECT_EQ(Scores(t),
              (std::vector<int32_t>{5000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}));
    EXPECT_EQ(t[0].NameText(), "Winner");
    EXPECT_EQ(t[9].NameText(), "Bnonymous"); // the old ninth, now last
}

TEST(HighScoreTable, EnteringTenthOverwritesOnlyTheTenth) {
    THighScoreTable t = DefaultHighScores();
    ASSERT_TRUE(InsertResult(t, 10, "Last", 150));
    EXPECT_EQ(Scores(t), (std::vector<int32_t>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 150}));
    EXPECT_EQ(t[9].NameText(), "Last");
}

// The limit is ten characters: the eleven of "Maximiliano" lose their last one, and an empty name
// is stored as it is.
TEST(HighScoreTable, NamesKeepTenCharactersWhole) {
    THighScoreTable t = DefaultHighScores();
    ASSERT_TRUE(InsertResult(t, 3, "Maximilian", 850));
    EXPECT_EQ(t[2].NameText(), "Maximilian");
    ASSERT_TRUE(InsertResult(t, 3, "Maximiliano", 860));
    EXPECT_EQ(t[2].NameText(), "Maximilian");
    ASSERT_TRUE(InsertResult(t, 3, "", 870));
    EXPECT_EQ(t[2].NameText(), "");
}

TEST(HighScoreTable, APlaceOutsideTheTableChangesNothing) {
    THighScoreTable t = DefaultHighScores();
    for (int32_t position : {0, -1, 11, INT_MAX}) {
        EXPECT_FALSE(InsertResult(t, position, "Nobody", 9999)) << position;
        EXPECT_EQ(t, DefaultHighScores());
    }
}

TEST(HighScoreTable, ClearingReplacesNamesAndScoresButKeepsTheSpareBytes) {
    THighScoreTable t{};
    for (auto& e : t) {
        e.NameLength = 10;
        e.Name.fill('x');
        e.Unused = 0x5A;
        e.Score = 7;
    }
    FillDefaultHighScores(t);
    EXPECT_EQ(Scores(t), Scores(DefaultHighScores()));
    for (const auto& e : t) {
        EXPECT_EQ(e.NameText(), "Anonymous");
        // "Anonymous" has nine letters, so the tenth name byte lies outside the new text and must
        // keep its old value.
        EXPECT_EQ(e.Name[9], 'x');
        EXPECT_EQ(e.Unused, 0x5A);
    }
}

} // namespace
