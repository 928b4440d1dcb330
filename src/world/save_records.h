// The records of the saved game, one struct per record kind, written and read through one
// list of its fields. Offsets are those of the files: little-endian, padding written as
// zeros and skipped on reading, reals as 10-byte extended.
#pragma once

#include "world/save_bytes.h"

#include <array>
#include <cstdint>

// data/game.dat: the counters and the entry form's name line.
struct GameRecord {
    int32_t Level = 0;
    uint8_t TrainLevel = 0;
    int32_t Score = 0;
    int32_t EntryPosition = 0;
    int32_t Energy = 0;
    int32_t Lives = 0;
    int32_t Weapon = 0;
    uint8_t NameLength = 0;
    std::array<char, 10> Name{};
    static constexpr size_t Size = 40;
};

// data/bp.dat and data/fp.dat: the place of one scenery tile.
struct TileRecord {
    float X = 0, Y = 0;
    static constexpr size_t Size = 8;
};

// data/bld.dat and data/vgn.dat: a building or a wagon.
struct SceneryRecord {
    int32_t Kind = 0;
    long double X = 0, Y = 0;
    static constexpr size_t Size = 32;
};

// data/FPT.dat: a prop or a fire.
struct PropRecord {
    int32_t Code = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    static constexpr size_t Size = 56;
};

// One missile of a pool, inside the terrorist and hero records.
struct MissileRecord {
    long double X = 0, Y = 0;
    int32_t Age = 0;
    long double Angle = 0;
    uint8_t Free = 0;
    static constexpr size_t Size = 40;
};

// data/E.dat: a terrorist and its ten missiles.
struct EnemyRecord {
    int32_t Code = 0;
    uint8_t FacingRight = 0;
    uint32_t AnimTick = 0;
    int32_t Frame = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    int32_t Energy = 0;
    uint8_t Dying = 0, Walking = 0;
    uint32_t ShotTick = 0;
    std::array<MissileRecord, 10> Missiles{};
    static constexpr size_t Size = 480;
};

// data/hero.dat: the hero and its five missile pools.
struct HeroRecord {
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    int32_t LegsFrame = 0, Aim = 0, DieFrame = 0, WFrame = 0, LieFrame = 0, CrawlFrames = 0,
            JumpStep = 0, StandCooldown = 0;
    uint8_t FacingRight = 0;
    uint32_t PoseTick = 0, DieTick = 0, FireTick = 0, JumpHoldTick = 0;
    int32_t ScrollDistance = 0, LineOffset = 0;
    uint8_t Walking = 0, Dying = 0, Crawling = 0, Falling = 0, Rising = 0, Lying = 0,
            CrawlReady = 0, JumpCrouch = 0, LandCrouch = 0;
    long double GroundY = 0, SupportLift = 0;
    std::array<MissileRecord, 15> MissilesA{};
    std::array<MissileRecord, 45> MissilesB{};
    std::array<MissileRecord, 15> MissilesC{};
    std::array<MissileRecord, 15> MissilesE{};
    std::array<MissileRecord, 5> MissilesS{};
    static constexpr size_t Size = 3952;
};

// data/kept.dat: what game.dat and hero.dat leave out, so a game read back is the game it
// was: the armor and the charge. Older saved games lack it (the armor and charge go).
struct KeptRecord {
    int32_t Armor = 0, Charge = 0;
    uint32_t ChargeTick = 0;
    static constexpr size_t Size = 12;
};

// data/bon.dat: a bonus of the level, in play or not yet. Older saved games lack the file
// (a train level's bonuses were drawn anew).
struct BonusRecord {
    int32_t Kind = 0;
    uint8_t Active = 0, Flying = 0, Falling = 0, Collectable = 0, Taken = 0;
    int32_t FlashFrame = 0;
    uint32_t FlashTick = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0, Phase = 0;
    static constexpr size_t Size = 72;
};

void Write(RecordWriter& w, const GameRecord& r);
void Read(RecordReader& in, GameRecord& r);
void Write(RecordWriter& w, const TileRecord& r);
void Read(RecordReader& in, TileRecord& r);
void Write(RecordWriter& w, const SceneryRecord& r);
void Read(RecordReader& in, SceneryRecord& r);
void Write(RecordWriter& w, const PropRecord& r);
void Read(RecordReader& in, PropRecord& r);
void Write(RecordWriter& w, const MissileRecord& r);
void Read(RecordReader& in, MissileRecord& r);
void Write(RecordWriter& w, const EnemyRecord& r);
void Read(RecordReader& in, EnemyRecord& r);
void Write(RecordWriter& w, const HeroRecord& r);
void Read(RecordReader& in, HeroRecord& r);
void Write(RecordWriter& w, const KeptRecord& r);
void Read(RecordReader& in, KeptRecord& r);
void Write(RecordWriter& w, const BonusRecord& r);
void Read(RecordReader& in, BonusRecord& r);
