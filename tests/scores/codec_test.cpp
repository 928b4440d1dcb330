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

TEST(ScoreCodec, SubmissionTextPadsToAMultipleOfFive) {
    // 48 characters up to and including "|z=" get two zeros and encode to 80 characters.
    std::string text = scores::SubmissionText("Al", 1234, "ab", "Peru");
    EXPECT_EQ(text, "type=0|name=Al|score=1234|key=K|p=ab|add=Peru|z=00");
    EXPECT_EQ(scores::EncodeText(text).size(), 80u);
    // Already a multiple of five up to "|z=": no zeros.
    EXPECT_EQ(scores::SubmissionText("Al", 1, "", "N"), "type=0|name=Al|score=1|key=K|p=|add=N|z=");
}

TEST(ScoreCodec, ParseReadsBackWhatSubmissionTextWrote) {
    auto fields = scores::ParseSubmissionText(scores::SubmissionText("", 0, "abc", "Chile"));
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->name, "");
    EXPECT_EQ(fields->score, "0");
    EXPECT_EQ(fields->key, "K");
    EXPECT_EQ(fields->p, "abc");
    EXPECT_EQ(fields->country, "Chile");
}

TEST(ScoreCodec, ParseRefusesOtherShapes) {
    const char* cases[] = {
        "type=0|name=Al|score=1|key=K|p=|add=N|z=0",          // padding past a multiple of five
        "type=0|name=Al|score=1|key=K|p=|add=NN|z=",          // padding missing
        "type=1|name=Al|score=1|key=K|p=|add=N|z=",           // another type
        "type=0|score=1|name=Al|key=K|p=|add=N|z=",           // fields out of order
        "type=0|name=Al|score=1|key=K|p=|add=N|z=|x=00",      // a field too many
        "type=0|name=A|l|score=1|key=K|p=|add=NNNNN|z=",      // a separator inside a value
        "type=0|name=Al|score=1|key=K|p=|add=|z=x",           // padding other than zeros
        "type=0|name=Al|score=1|key=K|p=|add=NNNNNN|z=00000", // five zeros
        "",
    };
    for (const char* text : cases) EXPECT_FALSE(scores::ParseSubmissionText(text)) << text;
}

} // namespace
