#include "world/save_records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

bool SameBits(long double a, long double b) {
    return EncodeExtended(a) == EncodeExtended(b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

TEST(Extended, KnownValuesHaveTheirX87Bytes) {
    struct Case {
        long double value;
        std::array<uint8_t, 10> bytes;
    };
    const Case cases[] = {
        {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
        {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
        {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
        {0.1L, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
        {HUGE_VALL, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeExtended(c.value), c.bytes) << static_cast<double>(c.value);
        EXPECT_TRUE(SameBits(DecodeExtended(c.bytes), c.value)) << static_cast<double>(c.value);
    }
}

TEST(Extended, EveryKindOfValueComesBackBitForBit) {
    const long double values[] = {
        1.0L / 3.0L,
        -8.0L,
        -7.9L,
        123456.789L,
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::lowest(),
        std::numeric_limits<long double>::min(),        // least normal
        std::numeric_limits<long double>::denorm_min(), // least denormal
        std::numeric_limits<long double>::min() / 3.0L, // a denormal with many bits
        std::nextafter(1.0L, 2.0L),                     // the last significand bit
        -std::numeric_limits<long double>::infinity(),
    };
    for (long double v : values) {
        const auto bytes = EncodeExtended(v);
        EXPECT_TRUE(SameBits(DecodeExtended(bytes), v)) << static_cast<double>(v);
    }
    EXPECT_TRUE(std::isnan(DecodeExtended(EncodeExtended(std::nanl("")))));
}

TEST(Records, GameRecordHasItsGoldenBytes) {
    GameRecord r;
    r.Level = 4;
    r.Score = 1250;
    r.Energy = 5;
    r.Lives = 2;
    r.Weapon = 3;
    r.NameLength = 3;
    r.Name = {'A', 'n', 'n'};
    RecordWriter w;
    Write(w, r);
    const Bytes golden = {4, 0, 0, 0, 0, 0, 0, 0, 0xE2, 0x04, 0,   0,   0, 0, 0, 0, 5, 0, 0, 0,
                          2, 0, 0, 0, 3, 0, 0, 0, 3,    'A',  'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(w.Bytes(), golden);

    GameRecord back;
    RecordReader in(w.Bytes());
    Read(in, back);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(back.Score, 1250);
    EXPECT_EQ(back.Weapon, 3);
    EXPECT_EQ(std::string(back.Name.data(), back.NameLength), "Ann");
}

TEST(Records, PropRecordHasItsGoldenBytes) {
    PropRecord r{1, 1.0L, -2.0L, 0.5L, 0.0L};
    RecordWriter w;
    Write(w, r);
    const Bytes golden = {
        1, 0, 0, 0, 0, 0, 0, 0,                // code, padding
        0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, // X 1
        0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0, // Y -2
        0, 0, 0, 0,                            // padding
        0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F, // half height 0.5
        0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    // half width 0
        0, 0, 0, 0,                            // padding
    };
    EXPECT_EQ(w.Bytes(), golden);
}

// Every record writes exactly its size, and what is read back is what was written.
TEST(Records, SizesAndOffsetsMatchTheFiles) {
    RecordWriter w;
    Write(w, GameRecord{});
    EXPECT_EQ(w.Size(), GameRecord::Size);
    RecordWriter t;
    Write(t, TileRecord{});
    EXPECT_EQ(t.Size(), TileRecord::Size);
    RecordWriter s;
    Write(s, SceneryRecord{3, 1.5L, -2.0L});
    ASSERT_EQ(s.Size(), SceneryRecord::Size);
    EXPECT_EQ(s.Bytes()[0], 3);
    EXPECT_EQ(s.Bytes()[15], 0xC0); // x's top significand byte (1.1 binary) at offset 8 + 7
    RecordWriter m;
    Write(m, MissileRecord{0, 0, 0x01020304, 0, 1});
    ASSERT_EQ(m.Size(), MissileRecord::Size);
    EXPECT_EQ(m.Bytes()[20], 0x04);
    EXPECT_EQ(m.Bytes()[34], 1);
    RecordWriter e;
    EnemyRecord er;
    er.Code = 7;
    er.Energy = 10;
    er.Walking = 1;
    er.Missiles[9].Free = 1;
    Write(e, er);
    ASSERT_EQ(e.Size(), EnemyRecord::Size);
    EXPECT_EQ(e.Bytes()[68], 10);
    EXPECT_EQ(e.Bytes()[73], 1);
    EXPECT_EQ(e.Bytes()[80 + 9 * 40 + 34], 1);
    RecordWriter h;
    Write(h, HeroRecord{});
    EXPECT_EQ(h.Size(), HeroRecord::Size);
}

TEST(Records, HeroRecordRoundTripIsBitExact) {
    HeroRecord r;
    long double x = 1.0L / 7.0L;
    auto next = [&] { return x = x * -1.7L + 0.1L / 3.0L; };
    r.X = next();
    r.Y = next();
    r.HalfHeight = next();
    r.HalfWidth = next();
    r.GroundY = next();
    r.SupportLift = next();
    r.DieFrame = 3;
    r.CrawlFrames = 11;
    r.JumpStep = -4;
    r.StandCooldown = 2;
    r.PoseTick = 0xFFFFFFF0u;
    r.DieTick = 77;
    r.FireTick = 1234567;
    r.JumpHoldTick = 9;
    r.ScrollDistance = 4958;
    r.LineOffset = -12;
    r.Dying = r.Falling = r.Rising = r.Lying = r.CrawlReady = r.JumpCrouch = r.LandCrouch = 1;
    int age = 0;
    auto fill = [&](auto& pool) {
        for (auto& m : pool) m = {next(), next(), ++age, next(), static_cast<uint8_t>(age & 1)};
    };
    fill(r.MissilesA);
    fill(r.MissilesB);
    fill(r.MissilesC);
    fill(r.MissilesE);
    fill(r.MissilesS);

    RecordWriter w;
    Write(w, r);
    HeroRecord b;
    RecordReader in(w.Bytes());
    Read(in, b);
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(in.Position(), HeroRecord::Size);
    for (auto [a, c] : {std::pair{r.X, b.X},
                        {r.Y, b.Y},
                        {r.HalfHeight, b.HalfHeight},
                        {r.HalfWidth, b.HalfWidth},
                        {r.GroundY, b.GroundY},
                        {r.SupportLift, b.SupportLift}})
        EXPECT_TRUE(SameBits(a, c));
    EXPECT_EQ(b.PoseTick, r.PoseTick);
    EXPECT_EQ(b.ScrollDistance, 4958);
    EXPECT_EQ(b.LineOffset, -12);
    EXPECT_EQ(b.JumpStep, -4);
    EXPECT_EQ(b.LandCrouch, 1);
    auto same = [&](const auto& p, const auto& q) {
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_TRUE(SameBits(p[i].X, q[i].X) && SameBits(p[i].Y, q[i].Y) &&
                        SameBits(p[i].Angle, q[i].Angle));
            EXPECT_EQ(p[i].Age, q[i].Age);
            EXPECT_EQ(p[i].Free, q[i].Free);
        }
    };
    same(r.MissilesA, b.MissilesA);
    same(r.MissilesB, b.MissilesB);
    same(r.MissilesC, b.MissilesC);
    same(r.MissilesE, b.MissilesE);
    same(r.MissilesS, b.MissilesS);
}

TEST(Records, ShortInputFailsTheRead) {
    Bytes half(HeroRecord::Size / 2, 0);
    HeroRecord r;
    RecordReader in(half);
    Read(in, r);
    EXPECT_FALSE(in.Ok());
}

} // namespace
