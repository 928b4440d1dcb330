/*
 * Ties each record type to its field list; the stream passed in picks the direction, as the
 * writer's Field takes a value and the reader's fills a reference. Reads return no status, so the
 * caller checks Ok() afterwards.
 */
#include "world/save_records.h"

#include "world/save_fields.h"

void Write(RecordWriter& w, const GameRecord& r) {
    save_fields::Game(w, r);
}
void Read(RecordReader& in, GameRecord& r) {
    // A NameLength above 10 is stored as read; Sound in savegame.cpp rejects it later.
    save_fields::Game(in, r);
}
void Write(RecordWriter& w, const TileRecord& r) {
    save_fields::Tile(w, r);
}
void Read(RecordReader& in, TileRecord& r) {
    save_fields::Tile(in, r);
}
void Write(RecordWriter& w, const SceneryRecord& r) {
    save_fields::Scenery(w, r);
}
void Read(RecordReader& in, SceneryRecord& r) {
    save_fields::Scenery(in, r);
}
void Write(RecordWriter& w, const PropRecord& r) {
    // Code is a separate argument because a world object passes a computed number there.
    save_fields::Prop(w, r.Code, r);
}
void Read(RecordReader& in, PropRecord& r) {
    save_fields::Prop(in, r.Code, r);
}
void Write(RecordWriter& w, const MissileRecord& r) {
    save_fields::Missile(w, r);
}
void Read(RecordReader& in, MissileRecord& r) {
    save_fields::Missile(in, r);
}
void Write(RecordWriter& w, const EnemyRecord& r) {
    save_fields::Enemy(w, r.Code, r);
}
void Read(RecordReader& in, EnemyRecord& r) {
    save_fields::Enemy(in, r.Code, r);
}
void Write(RecordWriter& w, const HeroRecord& r) {
    save_fields::Hero(w, r);
}
void Read(RecordReader& in, HeroRecord& r) {
    // 152 bytes of fields plus 95 missiles of 40 bytes make the 3952 of HeroRecord::Size.
    save_fields::Hero(in, r);
}
void Write(RecordWriter& w, const KeptRecord& r) {
    save_fields::Kept(w, r);
}
void Read(RecordReader& in, KeptRecord& r) {
    save_fields::Kept(in, r);
}
void Write(RecordWriter& w, const BonusRecord& r) {
    save_fields::Bonus(w, r.Kind, r);
}
void Read(RecordReader& in, BonusRecord& r) {
    save_fields::Bonus(in, r.Kind, r);
}
