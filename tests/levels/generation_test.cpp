/*
 * Builds levels from fixed seeds and checks the scenery, props, enemies and bonuses that
 * generation leaves in the game. The layouts are random, so the tests hold no fixed positions:
 * they walk each list in order with a cursor, work an item's start back from its position, and
 * check that the step from the item before is one the generator may take. City levels have
 * buildings and a street of props with fires, train levels have wagons with roof boxes. Enemies
 * are then paired with props or wagons by index, and the engine's sprites and particles are
 * compared with the game's objects.
 */
#include "level_fixture.h"
#include "scenery_kinds.h"

#include <cmath>
#include <optional>

namespace {

// Allows for rounding in positions, yet is far below the spacing of the spots in the table below,
// so a fire at one spot cannot pass for its neighbour.
constexpr double Eps = 1e-3;

// Seeds for the generated levels: each one is a different level.
const uint32_t Seeds[] = {1, 7, 42, 1234, 99999, 20240611};

struct Spot {
    double dx, dy;
};

// Window fires a building kind may carry, relative to the building (one or two choices).
const std::vector<std::vector<Spot>> WindowFireChoices[9] = {
    {},
    {{{5.5, 4.5}}, {{-5.5, 4.5}}},
    {{{-7.5, 2.2}, {-20, 4.5}}, {{7.5, 2.2}, {20, 4.5}}},
    {{{0, -0.3}, {6.5, -0.3}, {-6.5, -0.3}}},
    {},
    {{{-4, -4}, {-11.5, -4}, {-19.5, -4}, {4, -4}, {12, -4}, {19.2, -4}}},
    {{{-13, 2.2}}, {{12.5, 2.2}}},
    {{{1, 1.6}, {-2, 1.6}, {4, 1.6}}},
    {{{-11, -0.5}, {-16.5, -0.5}, {-21.7, -0.5}, {-27.3, -0.5}},
     {{11, -0.5}, {16.5, -0.5}, {21.7, -0.5}, {27.3, -0.5}}},
};

// Street props: x = cursor + shift + half width, the cursor moves on by advance + half width
// + 0.0..9.9; the round fires they carry, relative to the prop.
struct StreetRow {
    // Lift is the height over the street's ground at -8: a low beam, with lift 5, has its Y at -3.
    // Its shift of -6 also sets it back from the cursor.
    double shift, lift, advance;
    std::vector<Spot> fires;
};
// Gives nothing for a kind that does not belong on the street, so the walk stops at a stray prop
// rather than measuring it by another kind's numbers.
std::optional<StreetRow> StreetRowOf(PropKind kind) {
    switch (kind) {
    case PropKind::Box:
        return StreetRow{0, 0, 10, {}};
    case PropKind::BlackCar:
        return StreetRow{3, 0, 13, {{5.5, -0.5}, {-4, 0}}};
    case PropKind::YellowCar:
        return StreetRow{0, 0, 10, {{0, -2}}};
    case PropKind::Truck:
        return StreetRow{0, 0, 10, {{5, 4}}};
    case PropKind::LowBeam:
        return StreetRow{-6, 5, 5, {}};
    default:
        return std::nullopt;
    }
}

bool At(const TFirstPlaneThing& fire, double x, double y) {
    return std::abs(static_cast<double>(fire.X) - x) < Eps &&
           std::abs(static_cast<double>(fire.Y) - y) < Eps;
}

// The tolerance is on the quotient, so it comes to 0.002 units. 0 and negative multiples pass too,
// which is why the caller checks the direction of the gap separately. A gap of 50 gives 2.5 and
// fails.
bool IsMultipleOf20(double d) {
    return std::abs(d / 20 - std::round(d / 20)) < 1e-4;
}

class Generated : public LevelFixture, public ::testing::WithParamInterface<uint32_t> {
  protected:
    // A fire sits where its Place put its emitter, in the particle space.
    void ExpectEmitterPlaced(const TFirstPlaneThing& prop) {
        // The cast checks nothing, so the prop handed in must be a TFire.
        const auto& fire = static_cast<const TFire&>(prop);
        const auto view = E().particle(LookOf(V().Props.Props, fire.Serial).Particle);
        // The particle space is scaled by 5.5 / 16: a fire at X 32 has its emitter at 11.
        EXPECT_NEAR(view.emitterLocation.x, static_cast<double>(fire.X) * 5.5 / 16, Eps);
        EXPECT_NEAR(view.emitterLocation.y, static_cast<double>(fire.Y) * 5.5 / 16, Eps);
    }

    // A failed ASSERT leaves only this helper and not the test that called it, so callers should
    // do nothing after it that needs a filled bonus list.
    void ExpectBonusRow() {
        const auto& bonuses = G().Bonuses;
        ASSERT_FALSE(bonuses.empty());
        EXPECT_EQ(bonuses.front()->X, 20);
        for (size_t i = 0; i < bonuses.size(); ++i) {
            const TBonus& b = *bonuses[i];
            EXPECT_LE(b.X, 520);
            EXPECT_GE(b.Y, 4.0L);
            EXPECT_LE(b.Y, 6.9L + Eps);
            EXPECT_EQ(b.Active, 0);
            EXPECT_FALSE(Visible(Look(b).Sprite));
            if (i > 0) {
                const double step = static_cast<double>(b.X - bonuses[i - 1]->X);
                // The cursor moves on by 10 plus 0.0 to 9.9, so a bonus at 20 is followed by one
                // between 30 and 39.9.
                EXPECT_GE(step, 10 - Eps);
                EXPECT_LE(step, 19.9 + Eps);
            }
        }
        // The cursor passed 520 after the last one.
        EXPECT_GT(static_cast<double>(bonuses.back()->X) + 19.9 + Eps, 520);
    }
};

using CityLevel = Generated;
using TrainLevel = Generated;

TEST_P(CityLevel, BuildingsStopAt20UnitGapsFromMinus20AndNoneStartsPast520) {
    Start(GetParam());
    BuildLevelAfter(0);
    ASSERT_EQ(G().GetLevel(), 1);
    EXPECT_EQ(G().TrainLevel, 0);
    EXPECT_TRUE(G().Wagons.empty());
    ASSERT_FALSE(G().Buildings.empty());

    double cursor = -20;
    for (const TSceneryItem& b : G().Buildings) {
        ASSERT_GE(b.Kind, 1);
        ASSERT_LE(b.Kind, 8);
        const ExpectedBuilding& k = ExpectedBuildings[b.Kind];
        // A building's position is its start plus its kind's centre offset; taking the offset away
        // gives the edge that the cursor rule speaks of.
        const double start = b.Pos.x - k.centre;
        EXPECT_GE(start, cursor - Eps);
        // Any whole number of gaps passes, none included, as the test does not know how many the
        // generator drew.
        EXPECT_TRUE(IsMultipleOf20(start - cursor)) << "gap of " << start - cursor;
        EXPECT_LT(start, 520);
        EXPECT_FLOAT_EQ(b.Pos.y, k.y);
        const auto view = E().sprite(LookOf(V().Scenery.Buildings, b.Serial).Sprite);
        EXPECT_FLOAT_EQ(view.scale.x, k.scaleX);
        EXPECT_FLOAT_EQ(view.scale.y, k.scaleY);
        // Goes on from where the building was found, not from where it was expected, so one wrong
        // gap is reported once and does not spoil the checks after it.
        cursor = start + k.width;
    }

    // The window fires come first in the prop list, building by building.
    const auto& props = G().Props;
    // Index of the first prop not yet claimed by a building. A building that matches none of its
    // choices leaves it alone, since carrying no fire is allowed.
    size_t next = 0;
    for (const TSceneryItem& b : G().Buildings) {
        for (const auto& choice : WindowFireChoices[b.Kind]) {
            // Keeps the lookups below inside the list when fewer props are left than this choice
            // has fires.
            if (next + choice.size() > props.size()) continue;
            bool match = true;
            // A choice counts only when all its fires are there in order. For a kind 2 building at
            // x = 100 that is fires at 92.5 and 80, or at 107.5 and 120. After a partial match
            // nothing is claimed, so the stray fire is still at next for the check after the loop.
            for (size_t i = 0; i < choice.size() && match; ++i)
                match = props[next + i]->Kind() == PropKind::WindowFire &&
                        At(*props[next + i], b.Pos.x + choice[i].dx, b.Pos.y + choice[i].dy);
            if (match) {
                for (size_t i = 0; i < choice.size(); ++i) ExpectEmitterPlaced(*props[next + i]);
                next += choice.size();
                break;
            }
        }
    }
    ASSERT_LT(next, props.size());
    EXPECT_NE(props[next]->Kind(), PropKind::WindowFire) << "a window fire on no building";
}

TEST_P(CityLevel, StreetOpensWithABoxAndEveryPropCarriesItsFiresAndOneTerrorist) {
    Start(GetParam());
    BuildLevelAfter(0);
    const double ground = -8;
    const auto& props = G().Props;
    size_t i = 0;
    while (i < props.size() && props[i]->Kind() == PropKind::WindowFire) ++i;
    ASSERT_LT(i, props.size());
    EXPECT_EQ(props[i]->Kind(), PropKind::Box);

    std::vector<const TFirstPlaneThing*> street;
    double cursor = 5;
    double lastEnd = 0;
    while (i < props.size()) {
        const TFirstPlaneThing& prop = *props[i++];
        const auto row = StreetRowOf(prop.Kind());
        ASSERT_TRUE(row) << "unexpected prop kind " << int(prop.Kind());
        street.push_back(&prop);
        const double w = static_cast<double>(prop.HalfWidth);
        // Undoes the placing formula. A black car of half width 5 at X 28 started at 28 - 3 - 5 =
        // 20; the cursor then goes to 20 + 13 + 5 = 38, and the next prop may start from 38 to
        // 47.9.
        const double start = static_cast<double>(prop.X) - row->shift - w;
        // The random part of the previous prop's advance, which shows only in where this one
        // starts.
        const double r = start - cursor;
        if (street.size() == 1)
            EXPECT_NEAR(start, 5, Eps);
        else
            EXPECT_TRUE(r > -Eps && r < 9.9 + Eps) << "cursor moved on by " << r;
        EXPECT_LT(start, 520);
        EXPECT_NEAR(static_cast<double>(prop.Y), ground + row->lift, Eps);
        cursor = start + row->advance + w;
        lastEnd = cursor;
        // A prop's fires follow it directly in the list. Stepping over them here brings the outer
        // loop back to a prop each time.
        for (const Spot& s : row->fires) {
            ASSERT_LT(i, props.size());
            EXPECT_EQ(props[i]->Kind(), PropKind::RoundFire);
            EXPECT_TRUE(At(*props[i], static_cast<double>(prop.X) + s.dx,
                           static_cast<double>(prop.Y) + s.dy));
            ExpectEmitterPlaced(*props[i]);
            ++i;
        }
    }
    // Even the largest random step must be able to reach 520, or the street ended too soon: a last
    // cursor of 505 gives at most 514.9 and fails.
    EXPECT_GE(lastEnd + 9.9 + Eps, 520);

    // One terrorist per prop, in prop order: beside it walking, or on top of it facing left.
    const auto& enemies = G().Enemies;
    // Has to stop the test on a mismatch, as the loop below pairs the two lists by index.
    ASSERT_EQ(enemies.size(), street.size());
    for (size_t n = 0; n < street.size(); ++n) {
        const TFirstPlaneThing& prop = *street[n];
        const TEnemy& t = *enemies[n];
        // The place tells which case was drawn: on top shares the prop's X, while beside is 2
        // units past its right edge.
        const bool onTop = std::abs(static_cast<double>(t.X - prop.X)) < Eps;
        if (prop.Kind() == PropKind::LowBeam) {
            EXPECT_TRUE(onTop) << "under a low beam";
        }
        if (onTop) {
            EXPECT_NEAR(static_cast<double>(t.Y),
                        static_cast<double>(prop.Y + prop.HalfHeight + t.HalfHeight) + 0.1, Eps);
            EXPECT_EQ(t.FacingRight, 0);
            EXPECT_EQ(t.Walking, 0);
            // The picture must agree with the facing flag, so a terrorist set to face left but
            // still shown with another texture fails.
            EXPECT_EQ(E().sprite(Look(t).Sprite).texture, Look(t).TexLeft[1]);
        } else {
            EXPECT_NEAR(static_cast<double>(t.X), static_cast<double>(prop.X + prop.HalfWidth) + 2,
                        Eps);
            EXPECT_NEAR(static_cast<double>(t.Y), ground - 0.2, Eps);
            EXPECT_EQ(t.FacingRight, 1);
            EXPECT_EQ(t.Walking, 1);
        }
        const auto view = E().sprite(Look(t).Sprite);
        EXPECT_NEAR(view.location.x, static_cast<double>(t.X), Eps);
        EXPECT_NEAR(view.location.y, static_cast<double>(t.Y), Eps);
    }
}

TEST_P(CityLevel, BonusesFrom20To520) {
    Start(GetParam());
    BuildLevelAfter(0);
    ExpectBonusRow();
}

TEST_P(TrainLevel, WagonsRunFromMinus20WithAnOpenOneFirstAndLongOnesPast450) {
    Start(GetParam());
    BuildLevelAfter(2);
    ASSERT_EQ(G().GetLevel(), 3);
    EXPECT_EQ(G().TrainLevel, 1);
    EXPECT_TRUE(G().Buildings.empty());
    const auto& wagons = G().Wagons;
    ASSERT_FALSE(wagons.empty());
    EXPECT_EQ(wagons.front().Kind, 1);

    double cursor = -20;
    std::vector<const TSceneryItem*> roofed;
    for (const TSceneryItem& w : wagons) {
        ASSERT_GE(w.Kind, 1);
        ASSERT_LE(w.Kind, 4);
        const ExpectedWagon& k = ExpectedWagons[w.Kind];
        // Wagons stand end to end with no gap. The cursor adds up expected widths, so one
        // misplaced wagon shifts the check for those behind it as well.
        EXPECT_NEAR(w.Pos.x - k.centre, cursor, Eps);
        EXPECT_LT(cursor, 520);
        if (cursor > 450) {
            EXPECT_EQ(w.Kind, 4) << "at " << cursor;
        }
        EXPECT_FLOAT_EQ(w.Pos.y, k.y);
        if (k.roof) roofed.push_back(&w);
        cursor += k.width;
    }
    // The row may end only once the cursor has reached 520; with the check in the loop, the last
    // wagon starts before 520 and ends at or past it.
    EXPECT_GE(cursor, 520);

    // Roof boxes are the only props, one on each wagon that has a roof.
    const auto& props = G().Props;
    ASSERT_EQ(props.size(), roofed.size());
    for (size_t i = 0; i < props.size(); ++i) {
        const ExpectedWagon& k = ExpectedWagons[roofed[i]->Kind];
        EXPECT_EQ(props[i]->Kind(), PropKind::VagonRectangle);
        EXPECT_NEAR(static_cast<double>(props[i]->X), roofed[i]->Pos.x, Eps);
        EXPECT_NEAR(static_cast<double>(props[i]->Y), roofed[i]->Pos.y, Eps);
        EXPECT_EQ(props[i]->HalfHeight, k.roofHalfHeight);
        EXPECT_EQ(props[i]->HalfWidth, k.roofHalfWidth);
    }
}

// Every wagon but the one the hero starts on (the first, reaching over x = 0) carries one
// terrorist, in wagon order. Open wagons between the start and the first roof keep guard
// facing left: nothing would turn them before they patrolled back over the hero.
TEST_P(TrainLevel, OneTerroristPerWagonButTheStartOneOnTheRoofOfKinds2To4) {
    Start(GetParam());
    BuildLevelAfter(2);
    const auto& wagons = G().Wagons;
    const auto& enemies = G().Enemies;
    ASSERT_GE(wagons.size(), 2u);
    const double startEnd = -20 + ExpectedWagons[wagons.front().Kind].width;
    // Makes sure the first wagon really reaches over x = 0, which is the reason it goes without a
    // terrorist.
    ASSERT_GT(startEnd, 0);
    ASSERT_EQ(enemies.size(), wagons.size() - 1);
    // Set once a roofed wagon has been passed. With wagon kinds 1, 1, 3, 1 the second wagon's
    // terrorist stands facing left, the third's stands on the roof, and the fourth's walks to the
    // right.
    bool fenced = false;
    for (size_t i = 1; i < wagons.size(); ++i) {
        const TSceneryItem& w = wagons[i];
        const ExpectedWagon& k = ExpectedWagons[w.Kind];
        const TEnemy& t = *enemies[i - 1];
        EXPECT_NEAR(static_cast<double>(t.X), w.Pos.x, Eps);
        if (w.Kind == 1) {
            EXPECT_NEAR(static_cast<double>(t.Y), -6.2, Eps);
            EXPECT_EQ(t.Walking, fenced ? 1 : 0) << "wagon " << i;
            EXPECT_EQ(t.FacingRight, fenced ? 1 : 0) << "wagon " << i;
        } else {
            EXPECT_NEAR(static_cast<double>(t.Y),
                        static_cast<double>(t.HalfHeight) + k.y + k.terroristLift, Eps);
            EXPECT_EQ(t.Walking, 0);
            EXPECT_EQ(t.FacingRight, 0);
            EXPECT_EQ(E().sprite(Look(t).Sprite).texture, Look(t).TexLeft[1]);
            fenced = true;
        }
    }
}

TEST_P(TrainLevel, BonusesFrom20To520) {
    Start(GetParam());
    BuildLevelAfter(2);
    ExpectBonusRow();
}

// The two names are aliases of one class, but the test framework tells suites apart by name, so
// each needs its own line here to run with the seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, CityLevel, ::testing::ValuesIn(Seeds));
INSTANTIATE_TEST_SUITE_P(Seeds, TrainLevel, ::testing::ValuesIn(Seeds));

TEST_F(LevelFixture, FireOperationsAppendPlacedFiresOfTheirClass) {
    Start();
    SetUpWorld(*P);
    TFire& w = AddWindowFire(*P, 3, 4);
    TFire& r = AddRoundFire(*P, -2, 1, FireSizes{{2, 2}, {4, 4}});
    ASSERT_EQ(G().Props.size(), 2u);
    // The returned reference must be the very object the prop list holds, not a copy, so that a
    // caller's changes reach the game.
    EXPECT_EQ(G().Props[0].get(), &w);
    EXPECT_EQ(w.Kind(), PropKind::WindowFire);
    EXPECT_EQ(r.Kind(), PropKind::RoundFire);
    EXPECT_EQ(r.X, -2);
    EXPECT_EQ(r.Y, 1);
    const PropLook& look = LookOf(V().Props.Props, w.Serial);
    // The add call alone must have placed the emitter: X 3 becomes 1.03125 in the particle space.
    EXPECT_NEAR(E().particle(look.Particle).emitterLocation.x, 3 * 5.5 / 16, Eps);
    EXPECT_TRUE(look.Placed);
}

} // namespace
