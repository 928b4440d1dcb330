#include "world/savegame.h"

#include "core/files.h"
#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero.h"
#include "world/level_gen.h"
#include "world/run_file.h"
#include "world/save_fields.h"
#include "world/save_records.h"
#include "world/save_store.h"
#include "world/scenery.h"
#include "world/seeds.h"
#include "world/world.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::filesystem::path SaveFile(World& P, SaveFileIndex i) {
    return P.SavePath("data") / kSaveFileNames[i];
}

// No level holds anywhere near this many objects; a file claiming more is damaged.
constexpr size_t kMaxSceneryItems = 1024;
constexpr size_t kMaxProps = 4096;
constexpr size_t kMaxEnemies = 4096;
constexpr size_t kMaxBonuses = 1024;

// The whole game as the files hold it.
struct SavedGame {
    GameRecord game;
    std::array<TileRecord, 4> back{}, front{};
    std::vector<SceneryRecord> buildings, wagons;
    std::vector<PropRecord> props;
    std::vector<EnemyRecord> enemies;
    HeroRecord hero;
    // Kept by this version of the game; absent from older saved games.
    std::optional<KeptRecord> kept;
    std::optional<std::vector<BonusRecord>> bonuses;
};

// ---- From the world to the files ----

// The game record's counters, each with its reader and setter on the game: one row for
// both directions.
struct CounterRow {
    int32_t GameRecord::*field;
    int32_t (TGame::*get)() const;
    void (TGame::*set)(int32_t);
};
constexpr CounterRow kCounters[] = {
    {&GameRecord::Level, &TGame::GetLevel, &TGame::SetLevel},
    {&GameRecord::Score, &TGame::GetScore, &TGame::SetScore},
    {&GameRecord::Energy, &TGame::GetEnergy, &TGame::SetEnergy},
    {&GameRecord::Lives, &TGame::GetLives, &TGame::SetLives},
    {&GameRecord::Weapon, &TGame::Weapon, &TGame::SetWeapon},
};

GameRecord GameRecordOf(const TGame& G, const SavedEntry& entry) {
    GameRecord g;
    for (const CounterRow& c : kCounters) g.*c.field = (G.*c.get)();
    g.TrainLevel = G.TrainLevel;
    g.EntryPosition = entry.Position;
    g.NameLength = std::min<uint8_t>(entry.NameLength, 10);
    g.Name = entry.Name;
    return g;
}

template <class IO> void WriteTiles(IO& io, const std::array<TTileSprite, 4>& tiles) {
    for (const TTileSprite& t : tiles) {
        const TileRecord r{t.Pos.x, t.Pos.y};
        save_fields::Tile(io, r);
    }
}

template <class IO> void WriteScenery(IO& io, const std::vector<TSceneryItem>& items) {
    for (const TSceneryItem& item : items) {
        const SceneryRecord r{item.Kind, item.Pos.x, item.Pos.y};
        save_fields::Scenery(io, r);
    }
}

int32_t BonusKindOf(const TBonus& b) {
    const auto* k = dynamic_cast<const TKindBonus*>(&b);
    return k ? k->Kind : 0;
}

// The saved game file by file, in the set's order, straight from the world's objects:
// out.File(i) is the writer of file i (each its own bytes, or one digest for them all).
template <class Out> void WriteWorld(World& P, const SavedEntry& entry, Out& out) {
    const TGame& G = P.Game;
    const GameRecord game = GameRecordOf(G, entry);
    save_fields::Game(out.File(kGameDat), game);
    WriteTiles(out.File(kBackDat), G.BackTiles);
    WriteTiles(out.File(kFrontDat), G.FrontTiles);
    // Buildings and wagons only when the level has them; a file of the other kind left by
    // an earlier save goes when this one is committed.
    if (!G.Buildings.empty()) WriteScenery(out.File(kBuildingDat), G.Buildings);
    if (!G.Wagons.empty()) WriteScenery(out.File(kWagonDat), G.Wagons);
    auto& props = out.File(kPropDat);
    for (const auto& p : G.Props) save_fields::Prop(props, static_cast<int32_t>(p->Kind()), *p);
    auto& enemies = out.File(kEnemyDat);
    for (const auto& e : G.Enemies) save_fields::Enemy(enemies, TerroristKind(*e), *e);
    const HeroRecord noHero;
    if (G.Hero)
        save_fields::Hero(out.File(kHeroDat), std::as_const(*G.Hero));
    else
        save_fields::Hero(out.File(kHeroDat), noHero);
    const KeptRecord kept{G.GetArmor(), G.Hero ? G.Hero->Charge : 0,
                          G.Hero ? G.Hero->ChargeTick : 0};
    save_fields::Kept(out.File(kKeptDat), kept);
    auto& bonuses = out.File(kBonusDat);
    for (const auto& b : G.Bonuses) save_fields::Bonus(bonuses, BonusKindOf(*b), *b);
}

// Each file its own bytes.
struct FileWriters {
    std::array<std::optional<RecordWriter>, kSaveFileCount> files;
    RecordWriter& File(SaveFileIndex i) {
        if (!files[i]) files[i].emplace();
        return *files[i];
    }
};

// One digest of every file's bytes in turn.
struct DigestWriter {
    HashWriter& hash;
    HashWriter& File(SaveFileIndex) { return hash; }
};

// ---- From the files to the records ----

// The most bytes each file may hold; a file claiming more is damaged.
constexpr std::array<size_t, kSaveFileCount> kMaxFileSize = {GameRecord::Size,
                                                             4 * TileRecord::Size,
                                                             4 * TileRecord::Size,
                                                             kMaxSceneryItems* SceneryRecord::Size,
                                                             kMaxSceneryItems* SceneryRecord::Size,
                                                             kMaxProps* PropRecord::Size,
                                                             kMaxEnemies* EnemyRecord::Size,
                                                             HeroRecord::Size,
                                                             kRunMostFileBytes,
                                                             KeptRecord::Size,
                                                             kMaxBonuses* BonusRecord::Size};

template <class Record>
std::optional<std::vector<Record>> DecodeRecords(const std::optional<std::vector<uint8_t>>& bytes,
                                                 size_t maxCount) {
    if (!bytes || bytes->size() % Record::Size != 0 || bytes->size() > Record::Size * maxCount)
        return std::nullopt;
    std::vector<Record> records(bytes->size() / Record::Size);
    RecordReader in(*bytes);
    for (Record& r : records) Read(in, r);
    if (!in.Ok()) return std::nullopt;
    return records;
}

template <class Record, size_t N>
bool DecodeExactly(const std::optional<std::vector<uint8_t>>& bytes, std::array<Record, N>& out) {
    auto records = DecodeRecords<Record>(bytes, N);
    if (!records || records->size() != N) return false;
    std::copy(records->begin(), records->end(), out.begin());
    return true;
}

bool Finite(std::initializer_list<long double> values) {
    for (long double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Sound(const MissileRecord& m) {
    return Finite({m.MissileX, m.MissileY, m.MissileAngle});
}

template <size_t N> bool Sound(const std::array<MissileRecord, N>& pool) {
    for (const auto& m : pool)
        if (!Sound(m)) return false;
    return true;
}

// Checks what the world would trip over: places that are not numbers, a level kind other
// than city or train, a name longer than its line, a death frame without a picture.
bool Sound(const SavedGame& s) {
    const HeroRecord& h = s.hero;
    if (s.game.TrainLevel > 1 || s.game.NameLength > 10) return false;
    if (s.game.Weapon < 1 || s.game.Weapon > 5) return false;
    for (const auto& tiles : {s.back, s.front})
        for (const auto& t : tiles)
            if (!std::isfinite(t.X) || !std::isfinite(t.Y)) return false;
    for (const auto* list : {&s.buildings, &s.wagons})
        for (const auto& b : *list)
            if (!Finite({b.X, b.Y})) return false;
    for (const auto& p : s.props)
        if (!Finite({p.X, p.Y, p.HalfHeight, p.HalfWidth})) return false;
    for (const auto& e : s.enemies)
        if (!Finite({e.X, e.Y, e.HalfHeight, e.HalfWidth}) || !Sound(e.Missiles)) return false;
    if (s.kept && (s.kept->Armor < 0 || s.kept->Charge < 0 || s.kept->Charge > 10)) return false;
    if (s.bonuses)
        for (const auto& b : *s.bonuses)
            if (b.Kind < 1 || b.Kind > 7 || b.FlashFrame < 0 || b.FlashFrame > 16 ||
                !Finite({b.X, b.Y, b.HalfHeight, b.HalfWidth, b.Phase}))
                return false;
    return Finite({h.X, h.Y, h.HalfHeight, h.HalfWidth, h.GroundY, h.SupportLift}) &&
           h.DieFrame >= 0 && h.DieFrame <= 4 && Sound(h.MissilesA) && Sound(h.MissilesB) &&
           Sound(h.MissilesC) && Sound(h.MissilesE) && Sound(h.MissilesS);
}

// The whole saved game, or nothing. The buildings and wagons are optional.
std::optional<SavedGame> DecodeSavedGame(const SaveFileSet& files) {
    SavedGame s;
    std::array<GameRecord, 1> game;
    std::array<HeroRecord, 1> hero;
    bool ok = DecodeExactly(files[kGameDat], game) && DecodeExactly(files[kBackDat], s.back) &&
              DecodeExactly(files[kFrontDat], s.front) && DecodeExactly(files[kHeroDat], hero);
    auto props = DecodeRecords<PropRecord>(files[kPropDat], kMaxProps);
    auto enemies = DecodeRecords<EnemyRecord>(files[kEnemyDat], kMaxEnemies);
    ok = ok && props && enemies;
    for (auto [file, list] : {std::pair{kBuildingDat, &s.buildings}, {kWagonDat, &s.wagons}}) {
        if (!files[file]) continue;
        auto items = DecodeRecords<SceneryRecord>(files[file], kMaxSceneryItems);
        ok = ok && items;
        if (items) *list = std::move(*items);
    }
    if (files[kKeptDat]) {
        std::array<KeptRecord, 1> kept;
        ok = ok && DecodeExactly(files[kKeptDat], kept);
        s.kept = kept[0];
    }
    if (files[kBonusDat]) {
        s.bonuses = DecodeRecords<BonusRecord>(files[kBonusDat], kMaxBonuses);
        ok = ok && s.bonuses;
    }
    if (!ok) return std::nullopt;
    s.game = game[0];
    s.hero = hero[0];
    s.props = std::move(*props);
    s.enemies = std::move(*enemies);
    if (!Sound(s)) return std::nullopt;
    return s;
}

// Reads the files of the saved game after finishing or rolling back an interrupted save.
// All of them stay: a game resumed and then lost to a crash is read again at the next
// start (a later save replaces the whole set, the building and wagon files too).
std::optional<SaveFileSet> ReadSaveFiles(World& P) {
    if (!RecoverSaveFiles(P.Files(), P.SavePath("data"))) return std::nullopt;
    SaveFileSet files;
    for (size_t i = 0; i < kSaveFileCount; ++i) {
        const auto path = SaveFile(P, static_cast<SaveFileIndex>(i));
        std::error_code ec;
        if (i == kRunDat || i == kKeptDat || i == kBonusDat) {
            // Not in older copies' saved games, so one that is missing is not a fault; a game
            // without its recording goes on unrecorded.
            if (std::filesystem::exists(path, ec)) files[i] = ReadFileBytes(path, kMaxFileSize[i]);
            if (i != kRunDat && std::filesystem::exists(path, ec) && !files[i]) return std::nullopt;
            continue;
        }
        const bool optional = i == kBuildingDat || i == kWagonDat;
        if (optional && !std::filesystem::exists(path, ec)) continue;
        files[i] = ReadFileBytes(path, kMaxFileSize[i]);
        // One that is there but cannot be read fails the game as a missing one does.
        if (optional && !files[i]) return std::nullopt;
    }
    return files;
}

// ---- From the records to the world ----

// A pool's missiles from the record's, as many as both have.
template <size_t N>
void RestorePool(std::vector<std::unique_ptr<TMissile>>& pool,
                 const std::array<MissileRecord, N>& records) {
    for (size_t i = 0; i < N && i < pool.size(); ++i)
        static_cast<MissileState&>(*pool[i]) = records[i];
}

// What the hero record brings back (HeroKept); frames, aim, facing and the walk come from
// the hero as SetUpWorld made it.
void RestoreHero(THero& h, const HeroRecord& r) {
    static_cast<HeroKept&>(h) = r;
    RestorePool(h.MissilesA, r.MissilesA);
    RestorePool(h.MissilesB, r.MissilesB);
    RestorePool(h.MissilesC, r.MissilesC);
    RestorePool(h.MissilesE, r.MissilesE);
    RestorePool(h.MissilesS, r.MissilesS);
}

void RestoreProps(World& P, const std::vector<PropRecord>& props) {
    for (const PropRecord& r : props) {
        if (r.Code < 1 || r.Code > 8) continue;
        P.Game.Props.push_back(MakeProp(P, static_cast<PropKind>(r.Code)));
        TFirstPlaneThing& prop = *P.Game.Props.back();
        prop.Build();
        static_cast<PropState&>(prop) = r;
    }
    P.Game.PropsByX.Moved();
}

void RestoreBonuses(World& P, const std::vector<BonusRecord>& bonuses) {
    for (const BonusRecord& r : bonuses) {
        auto made = MakeBonus(P, r.Kind);
        if (!made) continue;
        TBonus& b = *made;
        P.Game.Bonuses.push_back(std::move(made));
        b.Build();
        static_cast<BonusState&>(b) = r;
    }
}

void RestoreEnemies(World& P, const std::vector<EnemyRecord>& enemies) {
    for (const EnemyRecord& r : enemies) {
        auto made = MakeTerrorist(P, r.Code);
        if (!made) continue;
        TEnemy& e = *made;
        P.Game.Enemies.push_back(std::move(made));
        e.Build();
        // What the record brings back (EnemyKept); the rest is the new terrorist's own.
        static_cast<EnemyKept&>(e) = r;
        // One that stood on a prop or a wagon looks left again, as the generators leave it.
        if (e.Walking == 0) e.FacingRight = 0;
        RestorePool(e.Missiles, r.Missiles);
        // The death's picture is not kept: one who was dying comes back dead, not standing.
        if (e.Dying) e.ShowDead();
    }
}

// The counters, and the entry kept with them.
SavedEntry RestoreCounters(TGame& G, const GameRecord& g) {
    for (const CounterRow& c : kCounters) (G.*c.set)(g.*c.field);
    G.TrainLevel = g.TrainLevel;
    SavedEntry entry;
    entry.Position = g.EntryPosition;
    entry.NameLength = std::min<uint8_t>(g.NameLength, 10);
    entry.Name = g.Name;
    return entry;
}

// The tiles as the level start sets them up; a train level's bonuses come between the
// third and the fourth foreground tile, as there. Saved during the caption, the level was
// already cleared: the coming level start makes the next level's bonuses.
void RestoreTiles(World& P, const SavedGame& s, bool levelCleared) {
    TGame& G = P.Game;
    const bool train = G.TrainLevel == 1;
    G.Hero->GroundY = GroundYOf(train);
    for (int i = 1; i <= 4; ++i) SetUpLayerTile(P, train, false, i);
    for (int i = 1; i <= 4; ++i) {
        if (i == 4 && train && !levelCleared) {
            if (s.bonuses)
                RestoreBonuses(P, *s.bonuses);
            else
                GenerateBonuses(P); // an older saved game kept none
        }
        SetUpLayerTile(P, train, true, i);
    }
    for (size_t i = 0; i < 4; ++i) {
        G.BackTiles[i].Pos = {s.back[i].X, s.back[i].Y};
        G.FrontTiles[i].Pos = {s.front[i].X, s.front[i].Y};
    }
}

SavedEntry Restore(World& P, const SavedGame& s, bool levelCleared, const RestoreShown& shown) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    const SavedEntry entry = RestoreCounters(G, s.game);
    const bool train = G.TrainLevel == 1;
    RestoreTiles(P, s, levelCleared);

    // An older saved game kept no armor or charge: the HUD comes back with charge 0.
    G.SetArmor(s.kept ? s.kept->Armor : 0);
    if (shown) shown(RestoreStep::Hud);

    RestoreHero(H, s.hero);
    // A level begins with no charge; a game read back keeps its own.
    H.Charge = s.kept ? s.kept->Charge : 0;
    if (s.kept) H.ChargeTick = s.kept->ChargeTick;
    H.PlaceLayers();

    for (const auto& b : s.buildings)
        if (b.Kind >= 1 && b.Kind <= 8)
            AddBuilding(P, static_cast<uint8_t>(b.Kind),
                        TVector2{static_cast<float>(b.X), static_cast<float>(b.Y)});
    // A wagon's roof box is among the props of FPT.dat, so it is not made twice here.
    for (const auto& w : s.wagons)
        if (w.Kind >= 1 && w.Kind <= 4)
            AddWagon(P, static_cast<uint8_t>(w.Kind),
                     TVector2{static_cast<float>(w.X), static_cast<float>(w.Y)});
    RestoreProps(P, s.props);
    RestoreEnemies(P, s.enemies);
    // A city level's bonuses come after its terrorists, as the level start makes them.
    if (!train && s.bonuses) RestoreBonuses(P, *s.bonuses);
    return entry;
}

} // namespace

SaveFileSet EncodeSaveFiles(World& P, const SavedEntry& entry, bool recording) {
    FileWriters out;
    WriteWorld(P, entry, out);
    SaveFileSet files;
    for (size_t i = 0; i < kSaveFileCount; ++i)
        if (out.files[i]) files[i] = out.files[i]->Bytes();
    if (recording && P.Run.Has()) files[kRunDat] = EncodeRunFile(P.Run.Snapshot(P.Game.GetScore()));
    return files;
}

void DigestSavedGame(World& P, HashWriter& digest) {
    DigestWriter out{digest};
    WriteWorld(P, {}, out);
}

bool SaveGame(World& P, const SavedEntry& entry) {
    if (!P.Game.Hero) return false; // no world: nothing to keep
    const SaveFileSet files = EncodeSaveFiles(P, entry);
    std::error_code ec;
    std::filesystem::create_directories(P.SavePath("data"), ec);
    return CommitSaveFiles(P.Files(), P.SavePath("data"), files);
}

bool SavedGameReadable(const SaveFileSet& files) {
    return DecodeSavedGame(files).has_value();
}

std::optional<SavedEntry> LoadGameFrom(World& P, const SaveFileSet& files, bool levelCleared,
                                       uint32_t tick, const RestoreShown& shown) {
    if (!P.Game.Hero) return std::nullopt;
    auto saved = DecodeSavedGame(files);
    if (!saved) return std::nullopt;
    TGame& G = P.Game;
    if (files[kRunDat]) {
        // The game's seed and its counts of levels built and games read back come with its
        // recording, which goes on.
        auto read = DecodeRunFile(*files[kRunDat]);
        if (read.run) {
            const RunTally tally = P.Run.Resume(std::move(*read.run));
            G.GameSeed = P.Run.Run().seed;
            G.LevelsBuilt = tally.builds;
            G.Reloads = tally.reloads;
        } else {
            P.Run.Drop();
        }
    }
    // What a new copy of the program starts from, whatever the world held before, so that a
    // replay reading its own game back comes to the same world.
    G.ClearLevel();
    G.RenewHero();
    if (shown) shown(RestoreStep::Hero);
    P.Rng.Seed(ReloadSeed(G.GameSeed, G.LevelsBuilt, ++G.Reloads));
    P.Run.Reload(tick, levelCleared);
    return Restore(P, *saved, levelCleared, shown);
}

std::optional<SavedEntry> LoadGame(World& P, bool levelCleared, uint32_t tick,
                                   const RestoreShown& shown) {
    if (!P.Game.Hero) return std::nullopt;
    auto files = ReadSaveFiles(P);
    auto entry = files ? LoadGameFrom(P, *files, levelCleared, tick, shown) : std::nullopt;
    if (!entry)
        Complain(SaveFile(P, kGameDat), "and the other saved-game files are missing or damaged; "
                                        "starting at the main menu");
    return entry;
}
