#include "scores/codec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using scores::ScoreAlphabet;

TEST(ScoreCodec, AlphabetHasThirtyTwoDistinctUrlSafeCharacters) {
    std::set<char> seen(ScoreAlphabet.begin(), ScoreAlphabet.end());
    EXPECT_EQ(ScoreAlphabet.size(), 32u);
    EXPECT_EQ(seen.size(), 32u);
    for (char c : ScoreAlphabet) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

TEST(ScoreCodec, BitTableWritesEightDigitsMostSignificantFirst) {
    EXPECT_EQ(scores::BitTableEntry(5), "00000101");
    EXPECT_EQ(scores::BitTableEntry(0), "00000000");
    EXPECT_EQ(scores::BitTableEntry(255), "11111111");
    EXPECT_EQ(scores::EncodeBits("abc"), "011000010110001001100011");
}

TEST(ScoreCodec, ThreeLettersPadOneZeroInFrontAndGiveTheKnownGroups) {
    std::string expected{ScoreAlphabet[6], ScoreAlphabet[2], ScoreAlphabet[24], ScoreAlphabet[19],
                         ScoreAlphabet[3]};
    EXPECT_EQ(scores::EncodeText("abc"), expected);
    // Any character other than '0' counts as a one.
    EXPECT_EQ(scores::EncodeGroups("x0000"), std::string(1, ScoreAlphabet[16]));
}

TEST(ScoreCodec, FiftyCharactersEncodeToEighty) {
    EXPECT_EQ(scores::EncodeText(std::string(50, 'z')).size(), 80u);
}

TEST(ScoreCodec, DecodeInvertsEncodeOverRandomTexts) {
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        std::string text(rng() % 80, '\0');
        for (char& c : text) c = static_cast<char>(rng() % 256);
        auto decoded = scores::DecodeText(scores::EncodeText(text));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, text);
    }
}

TEST(ScoreCodec, DecodeRefusesWhatTheEncoderCannotMake) {
    EXPECT_FALSE(scores::DecodeText("!!!!!").has_value());             // outside the alphabet
    EXPECT_FALSE(scores::DecodeText(std::string(3, 'Q')).has_value()); // 15 bits: 7 pad digits
    // A one among the padding digits in front.
    EXPECT_FALSE(scores::DecodeText(std::string(1, ScoreAlphabet[31]) + "QQQQ").has_value());
}

} // namespace
