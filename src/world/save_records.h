// The records of the saved game, one struct per record kind, written and read through one
// list of its fields (world/save_fields.h). Offsets are those of the files: little-endian,
// padding written as zeros and skipped on reading, reals as 10-byte extended. A record of
// an object of the world is that object's saved state (its base, which the object shares)
// and what the file adds: its kind's code, its missiles as a fixed count.
#pragma once

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hero/missile.h"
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
struct PropRecord : PropState {
    int32_t Code = 0;
    static constexpr size_t Size = 56;
};

// One missile of a pool, inside the terrorist and hero records.
struct MissileRecord : MissileState {
    static constexpr size_t Size = 40;
};

// data/E.dat: a terrorist and its ten missiles.
struct EnemyRecord : EnemyKept, EnemyShown {
    int32_t Code = 0;
    std::array<MissileRecord, 10> Missiles{};
    static constexpr size_t Size = 480;
};

// data/hero.dat: the hero and its five missile pools.
struct HeroRecord : HeroKept, HeroShown {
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
struct BonusRecord : BonusState {
    int32_t Kind = 0;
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
