#include "world/save_records.h"

// Each record's fields in file order, with the byte offsets; one list serves the writer
// (R const) and the reader.
namespace {

template <class IO, class R> void GameFields(IO& io, R& r) {
    io.Field(r.Level);              // 0
    io.Field(r.TrainLevel);         // 4
    io.Pad(3);                      //
    io.Field(r.Score);              // 8
    io.Field(r.EntryPosition);      // 12
    io.Field(r.Energy);             // 16
    io.Field(r.Lives);              // 20
    io.Field(r.Weapon);             // 24
    io.Short(r.NameLength, r.Name); // 28
    io.Pad(1);                      // 39
}

template <class IO, class R> void TileFields(IO& io, R& r) {
    io.Field(r.X);
    io.Field(r.Y);
}

template <class IO, class R> void SceneryFields(IO& io, R& r) {
    io.Field(r.Kind); // 0
    io.Pad(4);        // 4
    io.Field(r.X);    // 8
    io.Field(r.Y);    // 18
    io.Pad(4);        // 28
}

template <class IO, class R> void PropFields(IO& io, R& r) {
    io.Field(r.Code);       // 0
    io.Pad(4);              // 4
    io.Field(r.X);          // 8
    io.Field(r.Y);          // 18
    io.Pad(4);              // 28
    io.Field(r.HalfHeight); // 32
    io.Field(r.HalfWidth);  // 42
    io.Pad(4);              // 52
}

template <class IO, class R> void MissileFields(IO& io, R& r) {
    io.Field(r.X);     // 0
    io.Field(r.Y);     // 10
    io.Field(r.Age);   // 20
    io.Field(r.Angle); // 24
    io.Field(r.Free);  // 34
    io.Pad(5);         // 35
}

template <class IO, class Pool> void PoolFields(IO& io, Pool& pool) {
    for (auto& m : pool) MissileFields(io, m);
}

template <class IO, class R> void EnemyFields(IO& io, R& r) {
    io.Field(r.Code);           // 0
    io.Pad(4);                  // 4, reserved
    io.Field(r.FacingRight);    // 8
    io.Pad(3);                  //
    io.Field(r.AnimTick);       // 12
    io.Field(r.Frame);          // 16
    io.Pad(4);                  // 20
    io.Field(r.X);              // 24
    io.Field(r.Y);              // 34
    io.Pad(4);                  // 44
    io.Field(r.HalfHeight);     // 48
    io.Field(r.HalfWidth);      // 58
    io.Field(r.Energy);         // 68
    io.Field(r.Dying);          // 72
    io.Field(r.Walking);        // 73
    io.Pad(2);                  // 74
    io.Field(r.ShotTick);       // 76
    PoolFields(io, r.Missiles); // 80
}

template <class IO, class R> void HeroFields(IO& io, R& r) {
    io.Field(r.X);              // 0
    io.Field(r.Y);              // 10
    io.Pad(4);                  // 20
    io.Field(r.HalfHeight);     // 24
    io.Field(r.HalfWidth);      // 34
    io.Field(r.LegsFrame);      // 44
    io.Field(r.Aim);            // 48
    io.Field(r.DieFrame);       // 52
    io.Field(r.WFrame);         // 56
    io.Field(r.LieFrame);       // 60
    io.Field(r.CrawlFrames);    // 64
    io.Field(r.JumpStep);       // 68
    io.Field(r.StandCooldown);  // 72
    io.Field(r.FacingRight);    // 76
    io.Pad(3);                  //
    io.Field(r.PoseTick);       // 80
    io.Field(r.DieTick);        // 84
    io.Field(r.FireTick);       // 88
    io.Field(r.JumpHoldTick);   // 92
    io.Field(r.ScrollDistance); // 96
    io.Field(r.LineOffset);     // 100
    for (auto* flag : {&r.Walking, &r.Dying, &r.Crawling, &r.Falling, &r.Rising, &r.Lying,
                       &r.CrawlReady, &r.JumpCrouch, &r.LandCrouch})
        io.Field(*flag);         // 104..112
    io.Pad(7);                   // 113
    io.Field(r.GroundY);         // 120
    io.Pad(6);                   // 130
    io.Field(r.SupportLift);     // 136
    io.Pad(6);                   // 146
    PoolFields(io, r.MissilesA); // 152
    PoolFields(io, r.MissilesB); // 752
    PoolFields(io, r.MissilesC); // 2552
    PoolFields(io, r.MissilesE); // 3152
    PoolFields(io, r.MissilesS); // 3752
}

template <class IO, class R> void KeptFields(IO& io, R& r) {
    io.Field(r.Armor);      // 0
    io.Field(r.Charge);     // 4
    io.Field(r.ChargeTick); // 8
}

template <class IO, class R> void BonusFields(IO& io, R& r) {
    io.Field(r.Kind); // 0
    for (auto* flag : {&r.Active, &r.Flying, &r.Falling, &r.Collectable, &r.Taken})
        io.Field(*flag);    // 4..8
    io.Pad(3);              // 9
    io.Field(r.FlashFrame); // 12
    io.Field(r.FlashTick);  // 16
    io.Field(r.X);          // 20
    io.Field(r.Y);          // 30
    io.Field(r.HalfHeight); // 40
    io.Field(r.HalfWidth);  // 50
    io.Field(r.Phase);      // 60
    io.Pad(2);              // 70
}

} // namespace

void Write(RecordWriter& w, const KeptRecord& r) {
    KeptFields(w, r);
}
void Read(RecordReader& in, KeptRecord& r) {
    KeptFields(in, r);
}
void Write(RecordWriter& w, const BonusRecord& r) {
    BonusFields(w, r);
}
void Read(RecordReader& in, BonusRecord& r) {
    BonusFields(in, r);
}

void Write(RecordWriter& w, const GameRecord& r) {
    GameFields(w, r);
}
void Read(RecordReader& in, GameRecord& r) {
    GameFields(in, r);
}
void Write(RecordWriter& w, const TileRecord& r) {
    TileFields(w, r);
}
void Read(RecordReader& in, TileRecord& r) {
    TileFields(in, r);
}
void Write(RecordWriter& w, const SceneryRecord& r) {
    SceneryFields(w, r);
}
void Read(RecordReader& in, SceneryRecord& r) {
    SceneryFields(in, r);
}
void Write(RecordWriter& w, const PropRecord& r) {
    PropFields(w, r);
}
void Read(RecordReader& in, PropRecord& r) {
    PropFields(in, r);
}
void Write(RecordWriter& w, const MissileRecord& r) {
    MissileFields(w, r);
}
void Read(RecordReader& in, MissileRecord& r) {
    MissileFields(in, r);
}
void Write(RecordWriter& w, const EnemyRecord& r) {
    EnemyFields(w, r);
}
void Read(RecordReader& in, EnemyRecord& r) {
    EnemyFields(in, r);
}
void Write(RecordWriter& w, const HeroRecord& r) {
    HeroFields(w, r);
}
void Read(RecordReader& in, HeroRecord& r) {
    HeroFields(in, r);
}
