#include "world/savegame.h"

#include "core/files.h"
#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero.h"
#include "world/hud.h"
#include "world/level_gen.h"
#include "world/run_file.h"
#include "world/save_records.h"
#include "world/save_store.h"
#include "world/scenery.h"
#include "world/seeds.h"
#include "world/world.h"

#include <cmath>
#include <cstdio>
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

// ---- From the world to the records ----

MissileRecord ToRecord(const TMissile& m) {
    return {m.MissileX, m.MissileY, m.MissileAge, m.MissileAngle, m.MissileFree};
}

template <size_t N>
void ToRecords(const std::vector<std::unique_ptr<TMissile>>& pool,
               std::array<MissileRecord, N>& out) {
    for (size_t i = 0; i < N && i < pool.size(); ++i) out[i] = ToRecord(*pool[i]);
}

HeroRecord ToRecord(const THero& h) {
    HeroRecord r;
    r.X = h.X;
    r.Y = h.Y;
    r.HalfHeight = h.HalfHeight;
    r.HalfWidth = h.HalfWidth;
    r.LegsFrame = h.LegsFrame;
    r.Aim = h.Aim;
    r.DieFrame = h.DieFrame;
    r.WFrame = h.WFrame;
    r.LieFrame = h.LieFrame;
    r.CrawlFrames = h.CrawlFrames;
    r.JumpStep = h.JumpStep;
    r.StandCooldown = h.StandCooldown;
    r.FacingRight = h.FacingRight;
    r.PoseTick = h.PoseTick;
    r.DieTick = h.DieTick;
    r.FireTick = h.FireTick;
    r.JumpHoldTick = h.JumpHoldTick;
    r.ScrollDistance = h.ScrollDistance;
    r.LineOffset = h.LineOffset;
    r.Walking = h.Walking;
    r.Dying = h.Dying;
    r.Crawling = h.Crawling;
    r.Falling = h.Falling;
    r.Rising = h.Rising;
    r.Lying = h.Lying;
    r.CrawlReady = h.CrawlReady;
    r.JumpCrouch = h.JumpCrouch;
    r.LandCrouch = h.LandCrouch;
    r.GroundY = h.GroundY;
    r.SupportLift = h.SupportLift;
    ToRecords(h.MissilesA, r.MissilesA);
    ToRecords(h.MissilesB, r.MissilesB);
    ToRecords(h.MissilesC, r.MissilesC);
    ToRecords(h.MissilesE, r.MissilesE);
    ToRecords(h.MissilesS, r.MissilesS);
    return r;
}

EnemyRecord ToRecord(const TEnemy& e) {
    EnemyRecord r;
    r.Code = TerroristKind(e);
    r.FacingRight = e.FacingRight;
    r.AnimTick = e.AnimTick;
    r.Frame = e.Frame;
    r.X = e.X;
    r.Y = e.Y;
    r.HalfHeight = e.HalfHeight;
    r.HalfWidth = e.HalfWidth;
    r.Energy = e.Energy;
    r.Dying = e.Dying;
    r.Walking = e.Walking;
    r.ShotTick = e.ShotTick;
    ToRecords(e.Missiles, r.Missiles);
    return r;
}

SavedGame Capture(World& P, const SavedEntry& entry) {
    const TGame& G = P.Game;
    SavedGame s;
    GameRecord& g = s.game;
    g.Level = G.GetLevel();
    g.TrainLevel = G.TrainLevel;
    g.Score = G.GetScore();
    g.EntryPosition = entry.Position;
    g.Energy = G.GetEnergy();
    g.Lives = G.GetLives();
    g.Weapon = G.Weapon();
    g.NameLength = std::min<uint8_t>(entry.NameLength, 10);
    g.Name = entry.Name;
    for (size_t i = 0; i < 4; ++i) {
        s.back[i] = {G.BackTiles[i].Pos.x, G.BackTiles[i].Pos.y};
        s.front[i] = {G.FrontTiles[i].Pos.x, G.FrontTiles[i].Pos.y};
    }
    for (const auto& b : G.Buildings) s.buildings.push_back({b.Kind, b.Pos.x, b.Pos.y});
    for (const auto& w : G.Wagons) s.wagons.push_back({w.Kind, w.Pos.x, w.Pos.y});
    for (const auto& p : G.Props)
        s.props.push_back(
            {static_cast<int32_t>(p->Kind()), p->X, p->Y, p->HalfHeight, p->HalfWidth});
    for (const auto& e : G.Enemies) s.enemies.push_back(ToRecord(*e));
    if (G.Hero) s.hero = ToRecord(*G.Hero);
    s.kept = KeptRecord{G.GetArmor(), G.Hero ? G.Hero->Charge : 0, G.Hero ? G.Hero->ChargeTick : 0};
    s.bonuses.emplace();
    for (const auto& b : G.Bonuses) {
        const auto* k = dynamic_cast<const TKindBonus*>(b.get());
        s.bonuses->push_back({k ? k->Kind : 0, b->Active, b->Flying, b->Falling, b->Collectable,
                              b->Taken, b->FlashFrame, b->FlashTick, b->X, b->Y, b->HalfHeight,
                              b->HalfWidth, b->Phase});
    }
    return s;
}

template <class Record> std::vector<uint8_t> Encode(std::span<const Record> records) {
    RecordWriter w;
    for (const Record& r : records) Write(w, r);
    return w.Bytes();
}

template <class Record> std::vector<uint8_t> EncodeOne(const Record& r) {
    return Encode(std::span<const Record>(&r, 1));
}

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
    return Finite({m.X, m.Y, m.Angle});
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

void FromRecord(TMissile& m, const MissileRecord& r) {
    m.MissileX = r.X;
    m.MissileY = r.Y;
    m.MissileAge = r.Age;
    m.MissileAngle = r.Angle;
    m.MissileFree = r.Free;
}

template <size_t N>
void FromRecords(std::vector<std::unique_ptr<TMissile>>& pool,
                 const std::array<MissileRecord, N>& records) {
    for (size_t i = 0; i < N && i < pool.size(); ++i) FromRecord(*pool[i], records[i]);
}

// The fields the hero record brings back; frames, aim, facing and the walk come from the
// hero as SetUpWorld made it.
void FromRecord(THero& h, const HeroRecord& r) {
    h.X = r.X;
    h.Y = r.Y;
    h.HalfHeight = r.HalfHeight;
    h.HalfWidth = r.HalfWidth;
    h.Retexture({HeroLayer::Die}, [&] { h.DieFrame = r.DieFrame; });
    h.CrawlFrames = r.CrawlFrames;
    h.JumpStep = r.JumpStep;
    h.StandCooldown = r.StandCooldown;
    h.PoseTick = r.PoseTick;
    h.DieTick = r.DieTick;
    h.FireTick = r.FireTick;
    h.JumpHoldTick = r.JumpHoldTick;
    h.ScrollDistance = r.ScrollDistance;
    h.LineOffset = r.LineOffset;
    h.Dying = r.Dying;
    h.Falling = r.Falling;
    h.Rising = r.Rising;
    h.Lying = r.Lying;
    h.CrawlReady = r.CrawlReady;
    h.JumpCrouch = r.JumpCrouch;
    h.LandCrouch = r.LandCrouch;
    h.GroundY = r.GroundY;
    h.SupportLift = r.SupportLift;
    FromRecords(h.MissilesA, r.MissilesA);
    FromRecords(h.MissilesB, r.MissilesB);
    FromRecords(h.MissilesC, r.MissilesC);
    FromRecords(h.MissilesE, r.MissilesE);
    FromRecords(h.MissilesS, r.MissilesS);
}

void ShowHeroPose(World& P) {
    THero& H = *P.Game.Hero;
    if (H.Dying)
        iSpriteShow(H.DieSprite);
    else if (H.JumpCrouch || H.LandCrouch)
        iSpriteShow(H.SitSprite);
    else if (H.Lying)
        iSpriteShow(H.LieSprite);
    else
        for (Handle s : {H.SSprite, H.ShSprite, H.BSprite, H.BShSprite, H.WSprite}) iSpriteShow(s);
    if (P.Game.GetArmor() != 0) iSpriteShow(H.ArmorSprite);
    H.PlaceLayers();
}

void RestoreProps(World& P, const std::vector<PropRecord>& props) {
    for (const PropRecord& r : props) {
        if (r.Code < 1 || r.Code > 8) continue;
        P.Game.Props.push_back(MakeProp(P, static_cast<PropKind>(r.Code)));
        TFirstPlaneThing& prop = *P.Game.Props.back();
        prop.Build();
        prop.X = r.X;
        prop.Y = r.Y;
        prop.HalfHeight = r.HalfHeight;
        prop.HalfWidth = r.HalfWidth;
        prop.Place();
    }
}

void RestoreBonuses(World& P, const std::vector<BonusRecord>& bonuses) {
    for (const BonusRecord& r : bonuses) {
        auto made = MakeBonus(P, r.Kind);
        if (!made) continue;
        TBonus& b = *made;
        P.Game.Bonuses.push_back(std::move(made));
        b.Build();
        b.Active = r.Active;
        b.Flying = r.Flying;
        b.Falling = r.Falling;
        b.Collectable = r.Collectable;
        b.Taken = r.Taken;
        b.FlashTick = r.FlashTick;
        b.X = r.X;
        b.Y = r.Y;
        b.HalfHeight = r.HalfHeight;
        b.HalfWidth = r.HalfWidth;
        b.Phase = r.Phase;
        // The burst's picture as its frames left it (Build shows the first).
        if (r.FlashFrame != b.FlashFrame && r.FlashFrame >= 1) {
            iSpriteTextureSwap(b.FlashSprite, b.FlashTextures[b.FlashFrame]);
            iSpriteTextureSwap(b.FlashSprite, b.FlashTextures[r.FlashFrame]);
        }
        b.FlashFrame = r.FlashFrame;
        if (b.Falling) iSpriteTextureSet(b.Sprite, b.DownTexture);
        const TVector2 at{static_cast<float>(b.X), static_cast<float>(b.Y)};
        iSpriteLocationSet(b.Sprite, at);
        iSpriteLocationSet(b.FlashSprite, at);
        if (b.Active && !b.Taken) iSpriteShow(b.Sprite);
        if (b.Active && b.Falling && !b.Taken && b.FlashFrame < 15) iSpriteShow(b.FlashSprite);
    }
}

void RestoreEnemies(World& P, const std::vector<EnemyRecord>& enemies) {
    for (const EnemyRecord& r : enemies) {
        auto made = MakeTerrorist(P, r.Code);
        if (!made) continue;
        TEnemy& e = *made;
        P.Game.Enemies.push_back(std::move(made));
        e.Build();
        e.X = r.X;
        e.Y = r.Y;
        e.HalfHeight = r.HalfHeight;
        e.HalfWidth = r.HalfWidth;
        e.Energy = r.Energy;
        e.Dying = r.Dying;
        e.Walking = r.Walking;
        // One that stood on a prop or a wagon looks left again, as the generators leave it.
        if (e.Walking == 0) {
            iSpriteTextureSwap(e.Sprite, e.TexRight[1]);
            e.FacingRight = 0;
            iSpriteTextureSwap(e.Sprite, e.TexLeft[1]);
        }
        for (size_t i = 0; i < r.Missiles.size() && i < e.Missiles.size(); ++i)
            FromRecord(*e.Missiles[i], r.Missiles[i]);
        iSpriteLocationSet(e.Sprite, TVector2{static_cast<float>(e.X), static_cast<float>(e.Y)});
        // The death's picture is not kept: one who was dying comes back dead, not standing.
        if (e.Dying) e.ShowDead();
    }
}

SavedEntry Restore(World& P, const SavedGame& s, bool levelCleared) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    const GameRecord& g = s.game;
    const bool train = g.TrainLevel == 1;

    G.SetLevel(g.Level);
    G.TrainLevel = g.TrainLevel;
    G.SetScore(g.Score);
    SavedEntry entry;
    entry.Position = g.EntryPosition;
    G.SetEnergy(g.Energy);
    G.SetLives(g.Lives);
    G.SetWeapon(g.Weapon);
    entry.NameLength = std::min<uint8_t>(g.NameLength, 10);
    entry.Name = g.Name;

    // The tiles as the level start sets them up; a train level's bonuses come between the
    // third and the fourth foreground tile, as there. Saved during the caption, the level
    // was already cleared: the coming level start makes the next level's bonuses.
    const bool cleared = levelCleared;
    H.GroundY = GroundYOf(train);
    for (int i = 1; i <= 4; ++i) SetUpLayerTile(P, train, false, i);
    for (int i = 1; i <= 4; ++i) {
        if (i == 4 && train && !cleared) {
            if (s.bonuses)
                RestoreBonuses(P, *s.bonuses);
            else
                GenerateBonuses(P); // an older saved game kept none
        }
        SetUpLayerTile(P, train, true, i);
    }
    for (size_t i = 0; i < 4; ++i) {
        G.BackTiles[i].Pos = {s.back[i].X, s.back[i].Y};
        iSpriteLocationSet(G.BackTiles[i].Sprite, G.BackTiles[i].Pos);
        G.FrontTiles[i].Pos = {s.front[i].X, s.front[i].Y};
        iSpriteLocationSet(G.FrontTiles[i].Sprite, G.FrontTiles[i].Pos);
    }

    // An older saved game kept no armor or charge: the HUD comes back with charge 0.
    G.SetArmor(s.kept ? s.kept->Armor : 0);
    iSpriteHide(H.ArmorSprite);
    RecreateHud(P);

    FromRecord(H, s.hero);
    // The level start's HUD begins with weapon A and no charge; a game read back keeps its
    // own.
    G.SetWeapon(g.Weapon);
    if (s.kept) {
        H.Charge = s.kept->Charge;
        H.ChargeTick = s.kept->ChargeTick;
    }
    ShowHudValues(P);
    ShowHeroPose(P);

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
    const SavedGame s = Capture(P, entry);
    SaveFileSet files;
    files[kGameDat] = EncodeOne(s.game);
    files[kBackDat] = Encode<TileRecord>(s.back);
    files[kFrontDat] = Encode<TileRecord>(s.front);
    // Buildings and wagons only when the level has them; a file of the other kind left by
    // an earlier save goes when this one is committed.
    if (!s.buildings.empty()) files[kBuildingDat] = Encode<SceneryRecord>(s.buildings);
    if (!s.wagons.empty()) files[kWagonDat] = Encode<SceneryRecord>(s.wagons);
    files[kPropDat] = Encode<PropRecord>(s.props);
    files[kEnemyDat] = Encode<EnemyRecord>(s.enemies);
    files[kHeroDat] = EncodeOne(s.hero);
    files[kKeptDat] = EncodeOne(*s.kept);
    files[kBonusDat] = Encode<BonusRecord>(*s.bonuses);
    if (recording && P.Run.Has())
        files[kRunDat] = EncodeRunFile(P.Run.Snapshot(P.Game.GetScore()));
    return files;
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

std::optional<SavedEntry> LoadGameFrom(World& P, const SaveFileSet& files, bool levelCleared) {
    if (!P.Game.Hero) return std::nullopt;
    auto saved = DecodeSavedGame(files);
    if (!saved) return std::nullopt;
    engine::TickHold hold(P.engine);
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
    P.Rng.Seed(ReloadSeed(G.GameSeed, G.LevelsBuilt, ++G.Reloads));
    P.Run.Reload(P.engine.ticks(), levelCleared);
    return Restore(P, *saved, levelCleared);
}

std::optional<SavedEntry> LoadGame(World& P, bool levelCleared) {
    if (!P.Game.Hero) return std::nullopt;
    auto files = ReadSaveFiles(P);
    auto entry = files ? LoadGameFrom(P, *files, levelCleared) : std::nullopt;
    if (!entry)
        Complain(SaveFile(P, kGameDat), "and the other saved-game files are missing or damaged; "
                                        "starting at the main menu");
    return entry;
}
