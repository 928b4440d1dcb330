/*
 * Checks the byte layout of the saved-game records against fixed offsets, sizes and bytes written
 * by hand. The lowest layer is the ten-byte extended number: EncodeExtended and DecodeExtended are
 * tried on known, extreme and random values, and SameBits then serves the record checks. Records
 * go through Write into a RecordWriter, whose bytes are compared directly or read back through a
 * RecordReader. A round trip alone cannot notice two fields swapped in both directions, so the
 * last tests set one field at a time and look for its bytes in the written record.
 */
#include "world/save_records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Both halves are needed. The encoding tells 0.0 from -0.0, which compare equal, while the value
// comparison catches two different numbers encoded to the same bytes. NaN never equals itself,
// hence the separate isnan case.
bool SameBits(long double a, long double b) {
    return EncodeExtended(a) == EncodeExtended(b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

TEST(Extended, KnownValuesHaveTheirX87Bytes) {
    struct Case {
        long double value;
        std::array<uint8_t, 10> bytes;
    };
    // The eight significand bytes come first, lowest byte first, then the exponent with the sign
    // in its top bit. The exponent is biased by 0x3FFF and the integer bit is stored: 3.0 is
    // binary 1.1 times 2, so the significand ends in 0xC0 and the exponent is 0x4000, written
    // 0x00, 0x40. For -2.0 the sign turns 0x4000 into 0xC000.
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
        // Decoding is compared with the literal and not with the encoder's output, so matching
        // mistakes in the two directions cannot cancel out.
        EXPECT_TRUE(SameBits(DecodeExtended(c.bytes), c.value)) << static_cast<double>(c.value);
    }
}

// The list leans on the edges of the format: the largest and smallest magnitudes, denormals, whose
// integer bit is clear, and a value that differs from 1 only in its lowest bit. A conversion that
// passed through double would lose several of these.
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
    // Only being a NaN is asked for here; the exact bytes of a NaN are pinned in the next test.
    EXPECT_TRUE(std::isnan(DecodeExtended(EncodeExtended(std::nanl("")))));
}

TEST(Extended, RandomValuesOfEveryRangeComeBackAsTheirBytes) {
    // Bytes as a value is written: a normal value's integer bit set, a denormal's clear with
    // the least exponent; either sign.
    std::mt19937_64 rng(11);
    // The seed is fixed, so a pattern number in a failure message names the same bytes on the next
    // run.
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = rng();
        // Every seventh pattern gets exponent 0, a denormal. The others get 1 to 0x7FFE, because
        // 0x7FFF is kept for infinities and NaNs, and an arbitrary NaN would not come back as its
        // own bytes.
        const uint16_t exponent = static_cast<uint16_t>(i % 7 == 0 ? 0 : 1 + rng() % 0x7FFE);
        // The shift clears bit 63 for a denormal and the OR sets it for a normal value. Other
        // combinations are not what an encoder produces, so comparing bytes after a round trip
        // would fail on them.
        const uint64_t sig = exponent == 0 ? bits >> 1 : bits | (1ull << 63);
        std::array<uint8_t, 10> b{};
        for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(sig >> (8 * k));
        const uint16_t top = static_cast<uint16_t>(exponent | (i % 2 ? 0x8000 : 0));
        b[8] = static_cast<uint8_t>(top & 0xFF);
        b[9] = static_cast<uint8_t>(top >> 8);
        ASSERT_EQ(EncodeExtended(DecodeExtended(b)), b) << "pattern " << i;
    }
    // Every NaN is the one quiet NaN, its sign kept.
    const std::array<uint8_t, 10> quiet{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF};
    // The bytes 0xFF, 0xFF are the exponent 0x7FFF with the sign set; 0xC0 holds the integer bit
    // and the quiet bit.
    EXPECT_EQ(EncodeExtended(-std::nanl("")), quiet);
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
    // Numbers are little-endian: the score 1250 is 0x04E2 and appears as 0xE2, 0x04 at offset 8.
    // The name length is a single byte at offset 28 with the letters straight after it, and the
    // unused letters stay zero up to byte 40.
    const Bytes golden = {4, 0, 0, 0, 0, 0, 0, 0, 0xE2, 0x04, 0,   0,   0, 0, 0, 0, 5, 0, 0, 0,
                          2, 0, 0, 0, 3, 0, 0, 0, 3,    'A',  'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(w.Bytes(), golden);

    GameRecord back;
    RecordReader in(w.Bytes());
    Read(in, back);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(back.Score, 1250);
    EXPECT_EQ(back.Weapon, 3);
    // The name is cut by its stored length, not by a terminator.
    EXPECT_EQ(std::string(back.Name.data(), back.NameLength), "Ann");
}

TEST(Records, PropRecordHasItsGoldenBytes) {
    PropRecord r;
    r.Code = 1;
    r.X = 1.0L;
    r.Y = -2.0L;
    r.HalfHeight = 0.5L;
    r.HalfWidth = 0.0L;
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
    // The padding counts too: 8 + 10 + 10 + 4 + 10 + 10 + 4 makes 56 bytes.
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
    // The age follows two ten-byte coordinates, so its lowest byte, 0x04, is at 20. The angle
    // fills 24 to 33 and the flag comes at 34.
    EXPECT_EQ(m.Bytes()[20], 0x04);
    EXPECT_EQ(m.Bytes()[34], 1);
    RecordWriter e;
    EnemyRecord er;
    er.Code = 7;
    er.Energy = 10;
    er.Walking = 1;
    er.Missiles[9].MissileFree = 1;
    Write(e, er);
    ASSERT_EQ(e.Size(), EnemyRecord::Size);
    EXPECT_EQ(e.Bytes()[68], 10);
    EXPECT_EQ(e.Bytes()[73], 1);
    // Missiles start at 80 and take 40 bytes each, so the flag of index 9 is at 80 + 360 + 34 =
    // 474.
    EXPECT_EQ(e.Bytes()[80 + 9 * 40 + 34], 1);
    RecordWriter h;
    Write(h, HeroRecord{});
    EXPECT_EQ(h.Size(), HeroRecord::Size);
}

TEST(Records, HeroRecordRoundTripIsBitExact) {
    HeroRecord r;
    long double x = 1.0L / 7.0L;
    // Each call derives a new value from the last, with changing sign and growing size, so a
    // coordinate read from the wrong place shows up as a different number.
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
    // Above the int32 range, so the top bit of a tick has to survive the trip.
    r.PoseTick = 0xFFFFFFF0u;
    r.DieTick = 77;
    r.FireTick = 1234567;
    r.JumpHoldTick = 9;
    r.ScrollDistance = 4958;
    r.LineOffset = -12;
    r.Dying = r.Falling = r.Rising = r.Lying = r.CrawlReady = r.JumpCrouch = r.LandCrouch = 1;
    int age = 0;
    auto fill = [&](auto& pool) {
        // A braced list is evaluated left to right, so the flag sees the age already raised: the
        // first missile gets age 1 and flag 1, the second age 2 and flag 0. The age runs on across
        // the pools, so no two missiles share one.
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
    // The reader must also have stepped over the padding, ending exactly at the record's size.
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
            EXPECT_TRUE(SameBits(p[i].MissileX, q[i].MissileX) &&
                        SameBits(p[i].MissileY, q[i].MissileY) &&
                        SameBits(p[i].MissileAngle, q[i].MissileAngle));
            EXPECT_EQ(p[i].MissileAge, q[i].MissileAge);
            EXPECT_EQ(p[i].MissileFree, q[i].MissileFree);
        }
    };
    same(r.MissilesA, b.MissilesA);
    same(r.MissilesB, b.MissilesB);
    same(r.MissilesC, b.MissilesC);
    same(r.MissilesE, b.MissilesE);
    same(r.MissilesS, b.MissilesS);
}

// Running out of bytes is reported through Ok() after the read returns, so a caller has to ask
// before using the record.
TEST(Records, ShortInputFailsTheRead) {
    Bytes half(HeroRecord::Size / 2, 0);
    HeroRecord r;
    RecordReader in(half);
    Read(in, r);
    EXPECT_FALSE(in.Ok());
}

// One field of a record set alone, and where its bytes must land in the file.
template <class R> struct FieldAt {
    const char* name;
    // Counted in bytes from the start of the record; the width leaves out any padding behind the
    // field.
    size_t offset, width;
    std::function<void(R&)> set; // makes every byte of the field's place non-zero
};

// Writes a record with only the field set and finds its bytes at the offset of the file
// layout and nowhere else, so two swapped fields cannot both pass.
template <class R> void ExpectFieldsAtTheirOffsets(const std::vector<FieldAt<R>>& fields) {
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        // Everything except the chosen field has to encode as zero, so a record type whose default
        // holds a non-zero value would fail here.
        R r{};
        f.set(r);
        RecordWriter w;
        Write(w, r);
        // Stops the test on a wrong size, since the loop below indexes the written bytes up to
        // R::Size.
        ASSERT_EQ(w.Size(), R::Size);
        for (size_t i = 0; i < R::Size; ++i) {
            const bool inside = i >= f.offset && i < f.offset + f.width;
            if (inside)
                EXPECT_NE(w.Bytes()[i], 0) << "byte " << i;
            else
                EXPECT_EQ(w.Bytes()[i], 0) << "byte " << i;
        }
    }
}

// Values whose every byte is non-zero: an int32, and an Extended (significand and exponent).
constexpr int32_t kInt = 0x01020304;
constexpr uint8_t kByte = 0x5A;
// A round number such as -1 would leave seven zero bytes in the significand. The small hex tail
// fills them: the significand becomes 0x8081018202830380, and the sign and exponent 0xBFFF.
const long double kExt = -1.0L - 0x1.0203040506070p-8L;

// The member pointer is captured by value, so the returned entry can set the field on whichever
// record it is later given.
template <class R> FieldAt<R> Int(const char* n, size_t at, int32_t R::*m) {
    return {n, at, 4, [m](R& r) { r.*m = kInt; }};
}
// Separate from Int because a pointer to an unsigned member has another type; the bytes expected
// are the same.
template <class R> FieldAt<R> Tick(const char* n, size_t at, uint32_t R::*m) {
    return {n, at, 4, [m](R& r) { r.*m = kInt; }};
}
template <class R> FieldAt<R> Byte(const char* n, size_t at, uint8_t R::*m) {
    return {n, at, 1, [m](R& r) { r.*m = kByte; }};
}
template <class R> FieldAt<R> Ext(const char* n, size_t at, long double R::*m) {
    return {n, at, 10, [m](R& r) { r.*m = kExt; }};
}
// Every missile of a pool with its flag set: byte 34 of each 40-byte record.
template <class R, size_t N>
std::vector<FieldAt<R>> PoolFlags(const char* n, size_t at, std::array<MissileRecord, N> R::*m) {
    std::vector<FieldAt<R>> out;
    // The first and last missile are enough to fix both the pool's start and its stride. For ten
    // missiles at 80 the flags are expected at 114 and 474.
    for (size_t i : {size_t{0}, N - 1})
        out.push_back(
            {n, at + i * MissileRecord::Size + 34, 1, [m, i](R& r) { (r.*m)[i].MissileFree = 1; }});
    return out;
}

// Guards the constant the offset tests rely on: a zero byte in it would make them report a
// misplaced field where the layout is right.
TEST(Records, TheValuesOfKnownBytesHaveNoZeroByte) {
    for (uint8_t b : EncodeExtended(kExt)) EXPECT_NE(b, 0);
}

TEST(Records, EveryHeroFieldLiesAtItsOffsetInHeroDat) {
    using H = HeroRecord;
    // Gaps between offsets are padding and are checked as well. Y ends at 20 and HalfHeight starts
    // at 24, so a byte written to 20 through 23 fails whichever field is being tried.
    std::vector<FieldAt<H>> fields = {
        Ext<H>("X", 0, &H::X),
        Ext<H>("Y", 10, &H::Y),
        Ext<H>("HalfHeight", 24, &H::HalfHeight),
        Ext<H>("HalfWidth", 34, &H::HalfWidth),
        Int<H>("LegsFrame", 44, &H::LegsFrame),
        Int<H>("Aim", 48, &H::Aim),
        Int<H>("DieFrame", 52, &H::DieFrame),
        Int<H>("WFrame", 56, &H::WFrame),
        Int<H>("LieFrame", 60, &H::LieFrame),
        Int<H>("CrawlFrames", 64, &H::CrawlFrames),
        Int<H>("JumpStep", 68, &H::JumpStep),
        Int<H>("StandCooldown", 72, &H::StandCooldown),
        Byte<H>("FacingRight", 76, &H::FacingRight),
        Tick<H>("PoseTick", 80, &H::PoseTick),
        Tick<H>("DieTick", 84, &H::DieTick),
        Tick<H>("FireTick", 88, &H::FireTick),
        Tick<H>("JumpHoldTick", 92, &H::JumpHoldTick),
        Int<H>("ScrollDistance", 96, &H::ScrollDistance),
        Int<H>("LineOffset", 100, &H::LineOffset),
        Byte<H>("Walking", 104, &H::Walking),
        Byte<H>("Dying", 105, &H::Dying),
        Byte<H>("Crawling", 106, &H::Crawling),
        Byte<H>("Falling", 107, &H::Falling),
        Byte<H>("Rising", 108, &H::Rising),
        Byte<H>("Lying", 109, &H::Lying),
        Byte<H>("CrawlReady", 110, &H::CrawlReady),
        Byte<H>("JumpCrouch", 111, &H::JumpCrouch),
        Byte<H>("LandCrouch", 112, &H::LandCrouch),
        Ext<H>("GroundY", 120, &H::GroundY),
        Ext<H>("SupportLift", 136, &H::SupportLift),
    };
    // Pool offsets depend on the lengths of the pools before them: from 752 to 2552 there is room
    // for 45 missiles of 40 bytes. Changing a pool's length moves all that follow.
    for (auto pools : {PoolFlags<H>("MissilesA", 152, &H::MissilesA),
                       PoolFlags<H>("MissilesB", 752, &H::MissilesB),
                       PoolFlags<H>("MissilesC", 2552, &H::MissilesC),
                       PoolFlags<H>("MissilesE", 3152, &H::MissilesE),
                       PoolFlags<H>("MissilesS", 3752, &H::MissilesS)})
        fields.insert(fields.end(), pools.begin(), pools.end());
    ExpectFieldsAtTheirOffsets(fields);
}

TEST(Records, EveryTerroristFieldLiesAtItsOffsetInEDat) {
    using E = EnemyRecord;
    std::vector<FieldAt<E>> fields = {
        Int<E>("class code", 0, &E::Code),
        Byte<E>("FacingRight", 8, &E::FacingRight),
        Tick<E>("AnimTick", 12, &E::AnimTick),
        Int<E>("Frame", 16, &E::Frame),
        Ext<E>("X", 24, &E::X),
        Ext<E>("Y", 34, &E::Y),
        Ext<E>("HalfHeight", 48, &E::HalfHeight),
        Ext<E>("HalfWidth", 58, &E::HalfWidth),
        Int<E>("Energy", 68, &E::Energy),
        Byte<E>("Dying", 72, &E::Dying),
        Byte<E>("Walking", 73, &E::Walking),
        Tick<E>("ShotTick", 76, &E::ShotTick),
    };
    const auto flags = PoolFlags<E>("Missiles", 80, &E::Missiles);
    fields.insert(fields.end(), flags.begin(), flags.end());
    // Inside a missile record: X, Y, Age and Angle of the first missile.
    fields.push_back({"missile X", 80, 10, [](E& r) { r.Missiles[0].MissileX = kExt; }});
    fields.push_back({"missile Y", 90, 10, [](E& r) { r.Missiles[0].MissileY = kExt; }});
    fields.push_back({"missile Age", 100, 4, [](E& r) { r.Missiles[0].MissileAge = kInt; }});
    // Relative to the missile this is offset 24, and its ten bytes end at 114, exactly where the
    // flag of the first missile is expected.
    fields.push_back({"missile Angle", 104, 10, [](E& r) { r.Missiles[0].MissileAngle = kExt; }});
    ExpectFieldsAtTheirOffsets(fields);
}

} // namespace
