#include "world/save_records.h"

namespace {

template <size_t N> void WriteAll(RecordWriter& w, const std::array<MissileRecord, N>& pool) {
    for (const auto& m : pool) Write(w, m);
}

template <size_t N> void ReadAll(RecordReader& in, std::array<MissileRecord, N>& pool) {
    for (auto& m : pool) Read(in, m);
}

} // namespace

void Write(RecordWriter& w, const GameRecord& r) {
    w.I32(r.Level);                // 0
    w.U8(r.TrainLevel);            // 4
    w.Pad(3);                      //
    w.I32(r.Score);                // 8
    w.I32(r.EntryPosition);        // 12
    w.I32(r.Energy);               // 16
    w.I32(r.Lives);                // 20
    w.I32(r.Weapon);               // 24
    w.Short(r.NameLength, r.Name); // 28
    w.Pad(1);                      // 39
}

void Read(RecordReader& in, GameRecord& r) {
    r.Level = in.I32();
    r.TrainLevel = in.U8();
    in.Skip(3);
    r.Score = in.I32();
    r.EntryPosition = in.I32();
    r.Energy = in.I32();
    r.Lives = in.I32();
    r.Weapon = in.I32();
    in.Short(r.NameLength, r.Name);
    in.Skip(1);
}

void Write(RecordWriter& w, const TileRecord& r) {
    w.F32(r.X);
    w.F32(r.Y);
}

void Read(RecordReader& in, TileRecord& r) {
    r.X = in.F32();
    r.Y = in.F32();
}

void Write(RecordWriter& w, const SceneryRecord& r) {
    w.I32(r.Kind); // 0
    w.Pad(4);      // 4
    w.Ext(r.X);    // 8
    w.Ext(r.Y);    // 18
    w.Pad(4);      // 28
}

void Read(RecordReader& in, SceneryRecord& r) {
    r.Kind = in.I32();
    in.Skip(4);
    r.X = in.Ext();
    r.Y = in.Ext();
    in.Skip(4);
}

void Write(RecordWriter& w, const PropRecord& r) {
    w.I32(r.Code);       // 0
    w.Pad(4);            // 4
    w.Ext(r.X);          // 8
    w.Ext(r.Y);          // 18
    w.Pad(4);            // 28
    w.Ext(r.HalfHeight); // 32
    w.Ext(r.HalfWidth);  // 42
    w.Pad(4);            // 52
}

void Read(RecordReader& in, PropRecord& r) {
    r.Code = in.I32();
    in.Skip(4);
    r.X = in.Ext();
    r.Y = in.Ext();
    in.Skip(4);
    r.HalfHeight = in.Ext();
    r.HalfWidth = in.Ext();
    in.Skip(4);
}

void Write(RecordWriter& w, const MissileRecord& r) {
    w.Ext(r.X);     // 0
    w.Ext(r.Y);     // 10
    w.I32(r.Age);   // 20
    w.Ext(r.Angle); // 24
    w.U8(r.Free);   // 34
    w.Pad(5);       // 35
}

void Read(RecordReader& in, MissileRecord& r) {
    r.X = in.Ext();
    r.Y = in.Ext();
    r.Age = in.I32();
    r.Angle = in.Ext();
    r.Free = in.U8();
    in.Skip(5);
}

void Write(RecordWriter& w, const EnemyRecord& r) {
    w.I32(r.Code);           // 0
    w.I32(0);                // 4, reserved
    w.U8(r.FacingRight);     // 8
    w.Pad(3);                //
    w.U32(r.AnimTick);       // 12
    w.I32(r.Frame);          // 16
    w.Pad(4);                // 20
    w.Ext(r.X);              // 24
    w.Ext(r.Y);              // 34
    w.Pad(4);                // 44
    w.Ext(r.HalfHeight);     // 48
    w.Ext(r.HalfWidth);      // 58
    w.I32(r.Energy);         // 68
    w.U8(r.Dying);           // 72
    w.U8(r.Walking);         // 73
    w.Pad(2);                // 74
    w.U32(r.ShotTick);       // 76
    WriteAll(w, r.Missiles); // 80
}

void Read(RecordReader& in, EnemyRecord& r) {
    r.Code = in.I32();
    in.Skip(4);
    r.FacingRight = in.U8();
    in.Skip(3);
    r.AnimTick = in.U32();
    r.Frame = in.I32();
    in.Skip(4);
    r.X = in.Ext();
    r.Y = in.Ext();
    in.Skip(4);
    r.HalfHeight = in.Ext();
    r.HalfWidth = in.Ext();
    r.Energy = in.I32();
    r.Dying = in.U8();
    r.Walking = in.U8();
    in.Skip(2);
    r.ShotTick = in.U32();
    ReadAll(in, r.Missiles);
}

void Write(RecordWriter& w, const HeroRecord& r) {
    w.Ext(r.X);              // 0
    w.Ext(r.Y);              // 10
    w.Pad(4);                // 20
    w.Ext(r.HalfHeight);     // 24
    w.Ext(r.HalfWidth);      // 34
    w.I32(r.LegsFrame);      // 44
    w.I32(r.Aim);            // 48
    w.I32(r.DieFrame);       // 52
    w.I32(r.WFrame);         // 56
    w.I32(r.LieFrame);       // 60
    w.I32(r.CrawlFrames);    // 64
    w.I32(r.JumpStep);       // 68
    w.I32(r.StandCooldown);  // 72
    w.U8(r.FacingRight);     // 76
    w.Pad(3);                //
    w.U32(r.PoseTick);       // 80
    w.U32(r.DieTick);        // 84
    w.U32(r.FireTick);       // 88
    w.U32(r.JumpHoldTick);   // 92
    w.I32(r.ScrollDistance); // 96
    w.I32(r.LineOffset);     // 100
    for (uint8_t flag : {r.Walking, r.Dying, r.Crawling, r.Falling, r.Rising, r.Lying, r.CrawlReady,
                         r.JumpCrouch, r.LandCrouch})
        w.U8(flag);           // 104..112
    w.Pad(7);                 // 113
    w.Ext(r.GroundY);         // 120
    w.Pad(6);                 // 130
    w.Ext(r.SupportLift);     // 136
    w.Pad(6);                 // 146
    WriteAll(w, r.MissilesA); // 152
    WriteAll(w, r.MissilesB); // 752
    WriteAll(w, r.MissilesC); // 2552
    WriteAll(w, r.MissilesE); // 3152
    WriteAll(w, r.MissilesS); // 3752
}

void Read(RecordReader& in, HeroRecord& r) {
    r.X = in.Ext();
    r.Y = in.Ext();
    in.Skip(4);
    r.HalfHeight = in.Ext();
    r.HalfWidth = in.Ext();
    r.LegsFrame = in.I32();
    r.Aim = in.I32();
    r.DieFrame = in.I32();
    r.WFrame = in.I32();
    r.LieFrame = in.I32();
    r.CrawlFrames = in.I32();
    r.JumpStep = in.I32();
    r.StandCooldown = in.I32();
    r.FacingRight = in.U8();
    in.Skip(3);
    r.PoseTick = in.U32();
    r.DieTick = in.U32();
    r.FireTick = in.U32();
    r.JumpHoldTick = in.U32();
    r.ScrollDistance = in.I32();
    r.LineOffset = in.I32();
    for (uint8_t* flag : {&r.Walking, &r.Dying, &r.Crawling, &r.Falling, &r.Rising, &r.Lying,
                          &r.CrawlReady, &r.JumpCrouch, &r.LandCrouch})
        *flag = in.U8();
    in.Skip(7);
    r.GroundY = in.Ext();
    in.Skip(6);
    r.SupportLift = in.Ext();
    in.Skip(6);
    ReadAll(in, r.MissilesA);
    ReadAll(in, r.MissilesB);
    ReadAll(in, r.MissilesC);
    ReadAll(in, r.MissilesE);
    ReadAll(in, r.MissilesS);
}
