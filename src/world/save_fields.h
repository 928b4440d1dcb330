// The fields of each saved-game record in file order, with their byte offsets: one list
// per record serves the writer, the reader and the check hash. For an object of the world
// the list is the object's too: `r` is the object or its record (world/save_records.h),
// which share its saved state by the same names, so the world is written straight from its
// objects and read back through records of the same fields.
#pragma once

#include "world/hero/missile.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace save_fields {

template <class IO, class R> void Game(IO& io, R& r) {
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

template <class IO, class R> void Tile(IO& io, R& r) {
    io.Field(r.X);
    io.Field(r.Y);
}

template <class IO, class R> void Scenery(IO& io, R& r) {
    io.Field(r.Kind); // 0
    io.Pad(4);        // 4
    io.Field(r.X);    // 8
    io.Field(r.Y);    // 18
    io.Pad(4);        // 28
}

// `code` is the prop's kind: the record's, or the number of the object's.
template <class IO, class Code, class R> void Prop(IO& io, Code&& code, R& r) {
    io.Field(code);         // 0
    io.Pad(4);              // 4
    io.Field(r.X);          // 8
    io.Field(r.Y);          // 18
    io.Pad(4);              // 28
    io.Field(r.HalfHeight); // 32
    io.Field(r.HalfWidth);  // 42
    io.Pad(4);              // 52
}

template <class IO, class M> void Missile(IO& io, M& m) {
    io.Field(m.MissileX);     // 0
    io.Field(m.MissileY);     // 10
    io.Field(m.MissileAge);   // 20
    io.Field(m.MissileAngle); // 24
    io.Field(m.MissileFree);  // 34
    io.Pad(5);                // 35
}

// A missile of a pool: a record's own, or the one an object's pool holds.
template <class M>
requires std::derived_from<std::remove_const_t<M>, MissileState> M& PoolEntry(M& m) {
    return m;
}
inline const MissileState& PoolEntry(const std::unique_ptr<TMissile>& m) {
    return *m;
}

// A pool of N missiles: a record's N, or an object's pool, which has them all (the file's
// count; any it lacked would be written as zeros).
template <size_t N, class IO, class Pool> void Missiles(IO& io, Pool& pool) {
    for (size_t i = 0; i < N; ++i) {
        if (i < pool.size()) {
            Missile(io, PoolEntry(pool[i]));
        } else {
            MissileState none;
            Missile(io, none);
        }
    }
}

// `code` is the terrorist's kind: the record's, or the number of the object's.
template <class IO, class Code, class R> void Enemy(IO& io, Code&& code, R& r) {
    io.Field(code);               // 0
    io.Pad(4);                    // 4, reserved
    io.Field(r.FacingRight);      // 8
    io.Pad(3);                    //
    io.Field(r.AnimTick);         // 12
    io.Field(r.Frame);            // 16
    io.Pad(4);                    // 20
    io.Field(r.X);                // 24
    io.Field(r.Y);                // 34
    io.Pad(4);                    // 44
    io.Field(r.HalfHeight);       // 48
    io.Field(r.HalfWidth);        // 58
    io.Field(r.Energy);           // 68
    io.Field(r.Dying);            // 72
    io.Field(r.Walking);          // 73
    io.Pad(2);                    // 74
    io.Field(r.ShotTick);         // 76
    Missiles<10>(io, r.Missiles); // 80
}

template <class IO, class R> void Hero(IO& io, R& r) {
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
        io.Field(*flag);           // 104..112
    io.Pad(7);                     // 113
    io.Field(r.GroundY);           // 120
    io.Pad(6);                     // 130
    io.Field(r.SupportLift);       // 136
    io.Pad(6);                     // 146
    Missiles<15>(io, r.MissilesA); // 152
    Missiles<45>(io, r.MissilesB); // 752
    Missiles<15>(io, r.MissilesC); // 2552
    Missiles<15>(io, r.MissilesE); // 3152
    Missiles<5>(io, r.MissilesS);  // 3752
}

template <class IO, class R> void Kept(IO& io, R& r) {
    io.Field(r.Armor);      // 0
    io.Field(r.Charge);     // 4
    io.Field(r.ChargeTick); // 8
}

// `kind` is the bonus's kind: the record's, or the number of the object's.
template <class IO, class Kind, class R> void Bonus(IO& io, Kind&& kind, R& r) {
    io.Field(kind); // 0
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

} // namespace save_fields
