// The generators under a scripted random source: the values each draw returns are chosen, and
// the ranges drawn, in order, are what the generator asked for. The expected rows are written
// out by hand from the kind tables.
#include "level_fixture.h"
#include "scenery_kinds.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// The expected places are short decimals, while sprite locations are floats, so exact equality
// would fail on rounding.
constexpr double Eps = 1e-3;

struct Spot {
    double x, y;
};

struct Placed {
    int kind;
    double x; // the sprite's centre; its y comes from the kind
};

// Each draw returns the next of the chosen values, then 0 once they run out, and its range
// is kept.
class ScriptedDraws : public DrawSource {
  public:
    // The range is recorded even when the values have run out, so the recorded list shows every
    // draw the generator made.
    int Draw(int n) override {
        ranges.push_back(n);
        const int v = next < values.size() ? values[next++] : 0;
        EXPECT_LT(v, n) << "a scripted value outside the draw's range";
        return v;
    }
    std::vector<int> values, ranges;
    // The next value to hand out; Script sets it back to the start.
    size_t next = 0;
};

class ScriptedGeneration : public LevelFixture {
  protected:
    // Puts the script in place of the usual random source before any test makes its program. The
    // source is a member, so it lives as long as the fixture.
    ScriptedGeneration() { draws = &script_; }

    // To be called after StartWorld: it also forgets the ranges drawn while the program started,
    // which would otherwise stand before the generator's own.
    void Script(std::vector<int> values) {
        script_.values = std::move(values);
        script_.next = 0;
        script_.ranges.clear();
    }

    // A world without a level, its hero on the given ground line.
    void StartWorld(long double ground) {
        Start();
        SetUpWorld(*P);
        // No level is started here to set the ground line, so the test gives it: -8 for buildings,
        // -6 for a train.
        H().GroundY = ground;
    }

    // A building or wagon of the wanted kind and place, its sprite there at the kind's scale.
    template <class Kind>
    void ExpectItem(const TSceneryItem& item, const Placed& want, const Kind& k) {
        EXPECT_EQ(item.Kind, want.kind);
        EXPECT_NEAR(item.Pos.x, want.x, Eps);
        EXPECT_NEAR(item.Pos.y, k.y, Eps);
        // The type of the expected row chooses the list of looks, so one check serves both kinds
        // of scenery.
        const auto& looks =
            std::is_same_v<Kind, ExpectedWagon> ? V().Scenery.Wagons : V().Scenery.Buildings;
        // The sprite is found by the item's serial and not by its index in the list.
        const auto view = E().sprite(LookOf(looks, item.Serial).Sprite);
        EXPECT_NEAR(view.location.x, want.x, Eps);
        EXPECT_NEAR(view.location.y, k.y, Eps);
        EXPECT_FLOAT_EQ(view.scale.x, k.scaleX);
        EXPECT_FLOAT_EQ(view.scale.y, k.scaleY);
    }

  private:
    ScriptedDraws script_;

  protected:
    // Read-only view for the tests. It must stay declared after script_, which it is bound to, and
    // it remains valid because Script clears the list in place.
    const std::vector<int>& ranges = script_.ranges;
};

// For example, {3, 7} taken twice gives 3, 7, 3, 7.
std::vector<int> Repeat(std::vector<int> pattern, size_t times) {
    std::vector<int> all;
    for (size_t i = 0; i < times; ++i) all.insert(all.end(), pattern.begin(), pattern.end());
    return all;
}

struct BuildingCase {
    const char* name;
    // A draw of 9 gives a building's kind, or a gap on 0. Every kind but 4 then draws its fire
    // choice.
    std::vector<int> draws;
    std::vector<int> ranges;
    std::vector<Placed> buildings;
    // The fires of all buildings in one row, from left to right by building; a fire choice of 0
    // adds none.
    std::vector<Spot> windowFires;
};

const BuildingCase BuildingCases[] = {
    {"every kind with a fire choice, then gaps to the end",
     {1, 1, 2, 2, 3, 1, 4, 5, 1, 6, 2, 7, 1, 8, 2},
     {9, 3, 9, 3, 9, 2, 9, 9, 2, 9, 3, 9, 2, 9, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
     {{1, -2.8}, {2, 40.4}, {3, 77.4}, {4, 110}, {5, 157.6}, {6, 205.6}, {7, 243.6}, {8, 291.6}},
     {{2.7, 6.9},    {47.9, 4.36},  {60.4, 6.66},  {77.4, 2.13},  {83.9, 2.13},
      {70.9, 2.13},  {153.6, -1.7}, {146.1, -1.7}, {138.1, -1.7}, {161.6, -1.7},
      {169.6, -1.7}, {176.8, -1.7}, {218.1, 4.5},  {244.6, 4.8},  {241.6, 4.8},
      {247.6, 4.8},  {302.6, 2.2},  {308.1, 2.2},  {313.3, 2.2},  {318.9, 2.2}}},
    {"gaps between, the other choices, and a last building starting at 518",
     {0, 8, 1, 0, 1, 2, 2, 1, 6, 1, 3, 0, 5, 0, 7, 0, 4, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0},
     {9, 9, 3, 9, 9, 3, 9, 3, 9, 3, 9, 2, 9, 2, 9, 2, 9, 9, 9, 9, 9, 9, 9, 9, 3, 9, 3},
     {{8, 32},
      {1, 101.2},
      {2, 144.4},
      {6, 192.4},
      {3, 225.4},
      {5, 262.4},
      {7, 304.4},
      {4, 342},
      {1, 500.8},
      {2, 544}},
     {{21, 2.2},
      {15.5, 2.2},
      {10.3, 2.2},
      {4.7, 2.2},
      {95.7, 6.9},
      {136.9, 4.36},
      {124.4, 6.66},
      {179.4, 4.5}}},
};

TEST_F(ScriptedGeneration, BuildingsTakeTheirDrawsInOrderAndStandWhereTheirKindSays) {
    for (const BuildingCase& c : BuildingCases) {
        SCOPED_TRACE(c.name);
        StartWorld(-8);
        Script(c.draws);
        GenerateBuildings(*P);
        // Comparing the ranges fixes the order of the draws too: a changed order would give the
        // same seed a different level.
        EXPECT_EQ(ranges, c.ranges);

        const auto& buildings = G().Buildings;
        // Must stop the test on a mismatch, since the loop indexes both lists together.
        ASSERT_EQ(buildings.size(), c.buildings.size());
        for (size_t i = 0; i < buildings.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "building " << i);
            ExpectItem(buildings[i], c.buildings[i], ExpectedBuildings[c.buildings[i].kind]);
        }

        const auto& props = G().Props;
        ASSERT_EQ(props.size(), c.windowFires.size());
        for (size_t i = 0; i < props.size(); ++i) {
            EXPECT_EQ(props[i]->Kind(), PropKind::WindowFire);
            EXPECT_NEAR(static_cast<double>(props[i]->X), c.windowFires[i].x, Eps) << "fire " << i;
            EXPECT_NEAR(static_cast<double>(props[i]->Y), c.windowFires[i].y, Eps) << "fire " << i;
        }
    }
}

struct WagonCase {
    const char* name;
    std::vector<int> draws; // kind - 1 and terrorist kind - 1, wagon by wagon
    std::vector<Placed> wagons;
    // One for each wagon, the first included, though that one is drawn and never placed.
    std::vector<int> terrorists;
};

// The cursor starts at -20, so the first open wagon stands at -20 + 12.4 = -7.6 and the next
// starts at 4.8. In the first case the draw of 2 asks for kind 3 but the first wagon is still kind
// 1. The cursor reaches 452.8 after the last short wagon, past 450, so kind 4 follows at 452.8 +
// 23 = 475.8 and again at 521.8.
const WagonCase WagonCases[] = {
    {"an open wagon first whatever is drawn, long ones past 450",
     {2, 6, 1, 0, 2, 3, 0, 1, 1, 2, 2, 4, 0, 5},
     {{1, -7.6},  {2, 17.2},  {3, 42.4},  {1, 67.6},  {2, 92.4},  {3, 117.6}, {1, 142.8},
      {1, 167.6}, {1, 192.4}, {1, 217.2}, {1, 242},   {1, 266.8}, {1, 291.6}, {1, 316.4},
      {1, 341.2}, {1, 366},   {1, 390.8}, {1, 415.6}, {1, 440.4}, {4, 475.8}, {4, 521.8}},
     {7, 1, 4, 2, 3, 5, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"roofed wagons all along, the draw still made for the forced kinds",
     Repeat({1, 1}, 21),
     {{1, -7.6},  {2, 17.2},  {2, 42},    {2, 66.8},  {2, 91.6},  {2, 116.4}, {2, 141.2},
      {2, 166},   {2, 190.8}, {2, 215.6}, {2, 240.4}, {2, 265.2}, {2, 290},   {2, 314.8},
      {2, 339.6}, {2, 364.4}, {2, 389.2}, {2, 414},   {2, 438.8}, {4, 474.2}, {4, 520.2}},
     std::vector<int>(21, 2)},
    {"open wagons up to the first roof keep guard, those past it patrol",
     {0, 6, 0, 1, 0, 2, 1, 3, 0, 4},
     {{1, -7.6},  {1, 17.2},  {1, 42},    {2, 66.8},  {1, 91.6},  {1, 116.4}, {1, 141.2},
      {1, 166},   {1, 190.8}, {1, 215.6}, {1, 240.4}, {1, 265.2}, {1, 290},   {1, 314.8},
      {1, 339.6}, {1, 364.4}, {1, 389.2}, {1, 414},   {1, 438.8}, {4, 474.2}, {4, 520.2}},
     {7, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

// The terrorist kinds by number.
const std::type_info* const TerroristKinds[8] = {
    nullptr,         &typeid(TTerr1), &typeid(TTerr2), &typeid(TTerr3),
    &typeid(TTerr4), &typeid(TTerr5), &typeid(TTerr6), &typeid(TTerr7),
};

TEST_F(ScriptedGeneration, WagonsTakeTheirDrawsInOrderAndCarryTheirRoofsAndTerrorists) {
    for (const WagonCase& c : WagonCases) {
        SCOPED_TRACE(c.name);
        StartWorld(-6);
        Script(c.draws);
        GenerateTrain(*P);
        // A kind, then the wagon's terrorist, for every wagon: the hero's start wagon (the
        // first) draws one too and carries none.
        EXPECT_EQ(ranges, Repeat({3, 7}, c.wagons.size()));

        const auto& wagons = G().Wagons;
        const auto& enemies = G().Enemies;
        ASSERT_EQ(wagons.size(), c.wagons.size());
        ASSERT_EQ(enemies.size(), c.wagons.size() - 1);
        size_t roof = 0;
        bool fenced = false; // a roof stands between the start and this wagon
        for (size_t i = 0; i < wagons.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "wagon " << i);
            const ExpectedWagon& k = ExpectedWagons[c.wagons[i].kind];
            ExpectItem(wagons[i], c.wagons[i], k);
            if (i == 0) continue;

            // The first wagon carries nobody, so the terrorists lag one behind the wagons.
            const TEnemy& t = *enemies[i - 1];
            // typeid on the reference gives the object's actual class, so a wrong kind fails even
            // where place and pose agree.
            EXPECT_TRUE(typeid(t) == *TerroristKinds[c.terrorists[i]]);
            EXPECT_NEAR(static_cast<double>(t.X), c.wagons[i].x, Eps);
            if (!k.roof) {
                EXPECT_NEAR(static_cast<double>(t.Y), -6.2, Eps);
                // On an open wagon he stands still facing left until a roof has come before him,
                // and then walks, starting to the right.
                EXPECT_EQ(t.Walking, fenced ? 1 : 0);
                EXPECT_EQ(t.FacingRight, fenced ? 1 : 0);
                continue;
            }
            // Set only after the open wagons have been dealt with, so a roof counts for the wagons
            // behind it.
            fenced = true;
            // On kind 2 this is his half height plus -6.1 + 3.6, or 2.5 below zero before the half
            // height is added.
            EXPECT_NEAR(static_cast<double>(t.Y),
                        static_cast<double>(t.HalfHeight) + k.y + k.terroristLift, Eps);
            EXPECT_EQ(t.Walking, 0);

            // Only roofed wagons add a box, so the boxes have a count of their own, checked before
            // it is used as an index.
            ASSERT_LT(roof, G().Props.size());
            const TFirstPlaneThing& box = *G().Props[roof++];
            EXPECT_EQ(box.Kind(), PropKind::VagonRectangle);
            EXPECT_NEAR(static_cast<double>(box.X), c.wagons[i].x, Eps);
            EXPECT_NEAR(static_cast<double>(box.Y), k.y, Eps);
            EXPECT_NEAR(static_cast<double>(box.HalfHeight), k.roofHalfHeight, Eps);
            EXPECT_NEAR(static_cast<double>(box.HalfWidth), k.roofHalfWidth, Eps);
        }
        EXPECT_EQ(roof, G().Props.size()) << "a roof on no wagon";
    }
}

} // namespace
