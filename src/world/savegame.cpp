#include "world/savegame.h"

#include "actors/enemy.h"
#include "actors/props.h"
#include "actors/terrorists.h"
#include "core/files.h"
#include "core/program.h"
#include "hero/hero.h"
#include "world/hud.h"
#include "world/level_gen.h"
#include "world/save_records.h"
#include "world/scenery.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The files, in the order they are written.
constexpr const char* kGameFile = "data/game.dat";
constexpr const char* kBackFile = "data/bp.dat";
constexpr const char* kFrontFile = "data/fp.dat";
constexpr const char* kBuildingFile = "data/bld.dat";
constexpr const char* kWagonFile = "data/vgn.dat";
constexpr const char* kPropFile = "data/FPT.dat";
constexpr const char* kEnemyFile = "data/E.dat";
constexpr const char* kHeroFile = "data/hero.dat";

// No level holds anywhere near this many objects; a file claiming more is damaged.
constexpr size_t kMaxSceneryItems = 1024;
constexpr size_t kMaxProps = 4096;
constexpr size_t kMaxEnemies = 4096;

// The whole game as the files hold it.
struct SavedGame {
    GameRecord game;
    std::array<TileRecord, 4> back{}, front{};
    std::vector<SceneryRecord> buildings, wagons;
    std::vector<PropRecord> props;
    std::vector<EnemyRecord> enemies;
    HeroRecord hero;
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

SavedGame Capture(Program& P) {
    const TGame& G = P.Game;
    SavedGame s;
    GameRecord& g = s.game;
    g.Level = G.GetLevel();
    g.TrainLevel = G.TrainLevel;
    g.Score = G.GetScore();
    g.EntryPosition = P.EntryPosition;
    g.Energy = G.GetEnergy();
    g.Lives = G.GetLives();
    g.Weapon = G.Weapon();
    if (auto name = P.Scores.NameLine()) {
        g.NameLength = std::min<uint8_t>(*name.Length, 10);
        g.Name = *name.Chars;
    }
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

// ---- Files: staged under temporary names, then renamed into place together ----

std::filesystem::path Staged(const std::filesystem::path& file) {
    auto tmp = file;
    tmp += ".new";
    return tmp;
}

void Complain(const std::filesystem::path& file, const char* what) {
    std::fprintf(stderr, "korvanta: %s %s\n", file.c_str(), what);
}

// ---- From the files to the records ----

template <class Record>
std::optional<std::vector<Record>> ReadRecords(const std::filesystem::path& file, size_t maxCount) {
    auto bytes = ReadFileBytes(file, Record::Size * maxCount);
    if (!bytes || bytes->size() % Record::Size != 0 || bytes->size() > Record::Size * maxCount)
        return std::nullopt;
    std::vector<Record> records(bytes->size() / Record::Size);
    RecordReader in(*bytes);
    for (Record& r : records) Read(in, r);
    if (!in.Ok()) return std::nullopt;
    return records;
}

template <class Record, size_t N>
bool ReadExactly(const std::filesystem::path& file, std::array<Record, N>& out) {
    auto records = ReadRecords<Record>(file, N);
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
    return Finite({h.X, h.Y, h.HalfHeight, h.HalfWidth, h.GroundY, h.SupportLift}) &&
           h.DieFrame >= 0 && h.DieFrame <= 4 && Sound(h.MissilesA) && Sound(h.MissilesB) &&
           Sound(h.MissilesC) && Sound(h.MissilesE) && Sound(h.MissilesS);
}

// Reads the whole saved game, or nothing. The building and wagon files are optional and,
// once read, deleted, so they cannot come back into a later level.
std::optional<SavedGame> ReadSavedGame(Program& P) {
    SavedGame s;
    bool ok = true;
    std::array<GameRecord, 1> game;
    std::array<HeroRecord, 1> hero;
    ok = ok && ReadExactly(P.SavePath(kGameFile), game);
    ok = ok && ReadExactly(P.SavePath(kBackFile), s.back);
    ok = ok && ReadExactly(P.SavePath(kFrontFile), s.front);
    ok = ok && ReadExactly(P.SavePath(kHeroFile), hero);
    auto props = ReadRecords<PropRecord>(P.SavePath(kPropFile), kMaxProps);
    auto enemies = ReadRecords<EnemyRecord>(P.SavePath(kEnemyFile), kMaxEnemies);
    ok = ok && props && enemies;
    for (auto [file, list] : {std::pair{kBuildingFile, &s.buildings}, {kWagonFile, &s.wagons}}) {
        const auto path = P.SavePath(file);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        auto items = ReadRecords<SceneryRecord>(path, kMaxSceneryItems);
        ok = ok && items;
        if (items) *list = std::move(*items);
        if (!std::filesystem::remove(path, ec)) Complain(path, "could not be deleted");
    }
    if (!ok) return std::nullopt;
    s.game = game[0];
    s.hero = hero[0];
    s.props = std::move(*props);
    s.enemies = std::move(*enemies);
    if (!Sound(s)) return std::nullopt;
    return s;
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

void ShowHeroPose(Program& P) {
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

void RestoreProps(Program& P, const std::vector<PropRecord>& props) {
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

void RestoreEnemies(Program& P, const std::vector<EnemyRecord>& enemies) {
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
    }
}

void Restore(Program& P, const SavedGame& s) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    const GameRecord& g = s.game;
    const bool train = g.TrainLevel == 1;

    G.SetLevel(g.Level);
    G.TrainLevel = g.TrainLevel;
    G.SetScore(g.Score);
    P.EntryPosition = g.EntryPosition;
    G.SetEnergy(g.Energy);
    G.SetLives(g.Lives);
    G.SetWeapon(g.Weapon);
    if (auto name = P.Scores.NameLine()) {
        *name.Length = std::min<uint8_t>(g.NameLength, 10);
        *name.Chars = g.Name;
    }

    // The tiles as the level start sets them up; a train level's bonuses come between the
    // third and the fourth foreground tile, as there.
    H.GroundY = GroundYOf(train);
    for (int i = 1; i <= 4; ++i) SetUpLayerTile(P, train, false, i);
    for (int i = 1; i <= 4; ++i) {
        if (i == 4 && train) GenerateBonuses(P);
        SetUpLayerTile(P, train, true, i);
    }
    for (size_t i = 0; i < 4; ++i) {
        G.BackTiles[i].Pos = {s.back[i].X, s.back[i].Y};
        iSpriteLocationSet(G.BackTiles[i].Sprite, G.BackTiles[i].Pos);
        G.FrontTiles[i].Pos = {s.front[i].X, s.front[i].Y};
        iSpriteLocationSet(G.FrontTiles[i].Sprite, G.FrontTiles[i].Pos);
    }

    // Armor and the charge are not kept: the HUD comes back with weapon A and charge 0.
    G.SetArmor(0);
    iSpriteHide(H.ArmorSprite);
    RecreateHud(P);

    FromRecord(H, s.hero);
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
}

} // namespace

bool SaveGame(Program& P) {
    if (!P.Game.Hero) return false; // no world: nothing to keep
    const SavedGame s = Capture(P);
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Buildings and wagons only when the level has them; a stale file of the other kind
    // is removed with the commit below.
    std::vector<File> files;
    files.push_back({kGameFile, EncodeOne(s.game)});
    files.push_back({kBackFile, Encode<TileRecord>(s.back)});
    files.push_back({kFrontFile, Encode<TileRecord>(s.front)});
    if (!s.buildings.empty()) files.push_back({kBuildingFile, Encode<SceneryRecord>(s.buildings)});
    if (!s.wagons.empty()) files.push_back({kWagonFile, Encode<SceneryRecord>(s.wagons)});
    files.push_back({kPropFile, Encode<PropRecord>(s.props)});
    files.push_back({kEnemyFile, Encode<EnemyRecord>(s.enemies)});
    files.push_back({kHeroFile, EncodeOne(s.hero)});

    std::error_code ec;
    std::filesystem::create_directories(P.SavePath("data"), ec);
    bool staged = true;
    for (const File& f : files)
        staged = staged && WriteFileAtomic(Staged(P.SavePath(f.name)), f.bytes);
    bool committed = staged;
    if (staged) {
        for (const char* optional : {kBuildingFile, kWagonFile}) {
            const bool written = std::any_of(files.begin(), files.end(), [&](const File& f) {
                return std::string(f.name) == optional;
            });
            if (!written) std::filesystem::remove(P.SavePath(optional), ec);
        }
        for (const File& f : files) {
            std::filesystem::rename(Staged(P.SavePath(f.name)), P.SavePath(f.name), ec);
            committed = committed && !ec;
        }
    }
    if (committed) return true;
    for (const File& f : files) std::filesystem::remove(Staged(P.SavePath(f.name)), ec);
    // An older saved game must not come back in place of this one: without its counters
    // the next start finds no saved game and opens the main menu.
    std::filesystem::remove(P.SavePath(kGameFile), ec);
    Complain(P.SavePath(kGameFile), "and the other saved-game files could not be written");
    return false;
}

bool LoadGame(Program& P) {
    if (!P.Game.Hero) return false;
    auto saved = ReadSavedGame(P);
    if (!saved) {
        Complain(P.SavePath(kGameFile), "and the other saved-game files are missing or damaged; "
                                        "starting at the main menu");
        return false;
    }
    Restore(P, *saved);
    return true;
}

void InstallSaveGame(Program& P) {
    P.World.SaveGame = [&P] { SaveGame(P); };
    P.World.LoadGame = [&P] { return LoadGame(P); };
}
