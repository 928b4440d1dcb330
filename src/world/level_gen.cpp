#include "world/level_gen.h"

#include "world/actors/bonuses.h"
#include "world/actors/props.h"
#include "world/actors/terrorists.h"
#include "world/hero/hero.h"
#include "world/scenery.h"
#include "world/world.h"

#include <memory>

namespace {

constexpr FireSizes Default{};
constexpr FireSizes Large{{1.5f, 3}, {4, 8}};
constexpr FireSizes Medium{{1, 2}, {2.5f, 5}};
constexpr FireSizes Wreck{{2, 2}, {4, 4}};
constexpr FireSizes Small{{1.4f, 1.4f}, {2.8f, 2.8f}};

// A fire relative to what it burns on.
struct FireSpot {
    long double dx, dy;
    FireSizes sizes;
};

struct FireSet {
    int count;
    FireSpot spots[6];
};

// Window fires of a building kind: a draw of Random(draw) picks a set (0 burns nothing).
struct WindowFireRow {
    int draw; // 0: no draw at all
    FireSet sets[3];
};

const WindowFireRow WindowFires[9] = {
    {},
    {3, {{}, {1, {{5.5L, 4.5L, Default}}}, {1, {{-5.5L, 4.5L, Default}}}}},
    {3,
     {{},
      {2, {{-7.5L, 2.2L, Large}, {-20, 4.5L, Default}}},
      {2, {{7.5L, 2.2L, Large}, {20, 4.5L, Default}}}}},
    {2, {{}, {3, {{0, -0.3L, Medium}, {6.5L, -0.3L, Medium}, {-6.5L, -0.3L, Medium}}}}},
    {0, {}},
    {2,
     {{},
      {6,
       {{-4, -4, Large},
        {-11.5L, -4, Large},
        {-19.5L, -4, Large},
        {4, -4, Large},
        {12, -4, Large},
        {19.2L, -4, Large}}}}},
    {3, {{}, {1, {{-13, 2.2L, Default}}}, {1, {{12.5L, 2.2L, Default}}}}},
    {2, {{}, {3, {{1, 1.6L, Default}, {-2, 1.6L, Default}, {4, 1.6L, Default}}}}},
    {3,
     {{},
      {4,
       {{-11, -0.5L, Default},
        {-16.5L, -0.5L, Default},
        {-21.7L, -0.5L, Default},
        {-27.3L, -0.5L, Default}}},
      {4,
       {{11, -0.5L, Default},
        {16.5L, -0.5L, Default},
        {21.7L, -0.5L, Default},
        {27.3L, -0.5L, Default}}}}},
};

// Street props by the generator's number 1..5. A prop stands at cursor + shift + its half
// width, lift above the ground; the cursor then moves on by advance + half width + a random
// 0.0..9.9. Its fires burn relative to the prop's centre.
struct StreetPropRow {
    PropKind kind;
    long double shift, lift, advance;
    FireSet fires;
};

const StreetPropRow StreetProps[6] = {
    {},
    {PropKind::Box, 0, 0, 10, {0, {}}},
    {PropKind::BlackCar, 3, 0, 13, {2, {{5.5L, -0.5L, Wreck}, {-4, 0, Small}}}},
    {PropKind::YellowCar, 0, 0, 10, {1, {{0, -2, Small}}}},
    {PropKind::Truck, 0, 0, 10, {1, {{5, 4, Wreck}}}},
    {PropKind::LowBeam, -6, 5, 5, {0, {}}},
};

// Appends a new prop to the level and builds it.
template <class T> T& AddProp(World& P, std::unique_ptr<T> owned) {
    T& prop = *owned;
    P.Game.Props.push_back(std::move(owned));
    prop.Build();
    // Made again at the next question, once the caller has placed it.
    P.Game.PropsByX.Moved();
    return prop;
}

template <class Fire> TFire& AddFire(World& P, long double x, long double y, FireSizes sizes) {
    Fire& fire = AddProp(P, std::make_unique<Fire>(P));
    fire.X = x;
    fire.Y = y;
    if (sizes.first.x >= 0) fire.SizeFirst = sizes.first;
    if (sizes.second.x >= 0) fire.SizeSecond = sizes.second;
    return fire;
}

template <class Fire> void AddFires(World& P, const FireSet& set, long double x, long double y) {
    for (int i = 0; i < set.count; ++i) {
        const FireSpot& s = set.spots[i];
        AddFire<Fire>(P, x + s.dx, y + s.dy, s.sizes);
    }
}

// A random tenth from 0.0 to (n - 1) / 10.
long double Tenths(World& P, int n) {
    return P.Rng.Random(n) / 10.0L;
}

int DrawTerroristKind(World& P) {
    return P.Rng.Random(7) + 1;
}

TEnemy& AddTerrorist(World& P, int kind) {
    auto owned = MakeTerrorist(P, kind);
    TEnemy& t = *owned;
    P.Game.Enemies.push_back(std::move(owned));
    t.Build();
    return t;
}

// A terrorist that stands on something looks left, toward where the hero comes from, and
// stays where it is.
void StandFacingLeft(TEnemy& t) {
    t.FacingRight = 0;
    t.Walking = 0;
}

} // namespace

TFire& AddWindowFire(World& P, long double x, long double y, FireSizes sizes) {
    return AddFire<TWindowFire>(P, x, y, sizes);
}

TFire& AddRoundFire(World& P, long double x, long double y, FireSizes sizes) {
    return AddFire<TRoundFire>(P, x, y, sizes);
}

void GenerateBuildings(World& P) {
    long double cursor = -20;
    while (cursor < LevelLength) {
        const int k = P.Rng.Random(9);
        if (k == 0) { // a gap between two buildings
            cursor += 20;
            continue;
        }
        const BuildingKind& kind = BuildingKinds[k];
        const long double centre = cursor + kind.centre;
        const long double y = kind.y;
        cursor += kind.width;
        const WindowFireRow& fires = WindowFires[k];
        if (fires.draw > 0)
            AddFires<TWindowFire>(P, fires.sets[P.Rng.Random(fires.draw)], centre, y);
        AddBuilding(P, static_cast<uint8_t>(k),
                    TVector2{static_cast<float>(centre), static_cast<float>(y)});
    }
}

void GenerateProps(World& P) {
    const long double ground = P.Game.Hero->GroundY;
    long double cursor = 5;
    while (cursor < LevelLength) {
        int k = P.Rng.Random(5) + 1;
        if (cursor < 10) k = 1; // the street always opens with a box to stand behind
        const StreetPropRow& row = StreetProps[k];
        TFirstPlaneThing& prop = AddProp(P, MakeProp(P, row.kind));
        const long double w = prop.HalfWidth;
        prop.X = cursor + row.shift + w;
        prop.Y = ground + row.lift;
        const long double r = Tenths(P, 100);
        cursor += row.advance + w + r;
        AddFires<TRoundFire>(P, row.fires, prop.X, prop.Y);
    }
}

void GenerateTerrorists(World& P) {
    auto& props = P.Game.Props;
    const size_t count = props.size(); // the props present now, not the terrorists' own
    for (size_t i = 0; i < count; ++i) {
        const TFirstPlaneThing& prop = *props[i];
        if (prop.IsFire()) continue;
        int place = P.Rng.Random(2) + 1;
        if (prop.Kind() == PropKind::LowBeam) place = 2; // nobody walks under a beam
        TEnemy& t = AddTerrorist(P, DrawTerroristKind(P));
        if (place == 1) {
            t.X = prop.X + prop.HalfWidth + 2;
        } else {
            t.X = prop.X;
            t.Y = prop.Y + prop.HalfHeight + t.HalfHeight + 0.1L;
            StandFacingLeft(t);
        }
    }
}

void GenerateBonuses(World& P) {
    long double cursor = 20;
    while (cursor <= LevelLength) {
        auto owned = MakeBonus(P, P.Rng.Random(7) + 1);
        TBonus& bonus = *owned;
        P.Game.Bonuses.push_back(std::move(owned));
        bonus.Build();
        bonus.Y = 4 + Tenths(P, 30);
        bonus.X = cursor;
        cursor += 10 + Tenths(P, 100);
    }
}

void GenerateTrain(World& P) {
    const long double heroX = P.Game.Hero->X;
    // A roof box stands between the hero's start and the wagons from here on.
    bool fenced = false;
    long double cursor = -20;
    while (cursor < LevelLength) {
        int k = P.Rng.Random(3) + 1;
        if (cursor < 0) k = 1;   // the hero starts on an open wagon
        if (cursor > 450) k = 4; // and the train ends with long ones
        const WagonKind& kind = WagonKinds[k];
        const long double centre = cursor + kind.centre;
        const long double y = kind.y;
        // The hero starts on this wagon: a terrorist there would shoot before the player
        // could act.
        const bool heroStartsHere = cursor <= heroX && heroX < cursor + kind.width;
        cursor += kind.width;
        if (kind.roof) {
            TVagonRectangle& roof = AddProp(P, std::make_unique<TVagonRectangle>(P));
            roof.X = centre;
            roof.Y = y;
            roof.HalfHeight = kind.roofHalfHeight;
            roof.HalfWidth = kind.roofHalfWidth;
        }
        // The kind is drawn all the same, so the rest of the level comes out as ever.
        const int terrorist = DrawTerroristKind(P);
        if (!heroStartsHere) {
            TEnemy& t = AddTerrorist(P, terrorist);
            t.X = centre;
            if (kind.roof) {
                t.Y = t.HalfHeight + y + kind.terroristLift;
                StandFacingLeft(t);
            } else if (!fenced && centre > heroX) {
                // Nothing would turn it before the start: it would patrol back over the
                // hero. It keeps guard where it stands, out of sight until the hero moves.
                StandFacingLeft(t);
            }
        }
        if (kind.roof && centre > heroX) fenced = true;
        AddWagon(P, static_cast<uint8_t>(k),
                 TVector2{static_cast<float>(centre), static_cast<float>(y)});
    }
}
