// The props looked up by x answer as a test of every prop does: the first solid prop of the
// list whose box, its top raised, meets the box, whatever the props' sizes and places
// (zero, inverted, huge, not a number) and whatever the box, and again after props move or
// the list changes.
#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TFirstPlaneThing* EveryPropTested(const TGame& g, const THitRect& box, double raiseTop) {
    for (const auto& prop : g.Props) {
        if (prop->IsFire()) continue;
        THitRect r = BoxOf(*prop);
        r.Top += raiseTop;
        if (RectsIntersect(box, r)) return prop.get();
    }
    return nullptr;
}

class PropIndexTest : public ::testing::Test {
  protected:
    World world{WorldConfig{}};
    TGame& G = world.Game;
    std::mt19937 rng{7};

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); }
    // Mostly ordinary values, now and then one of the edge cases.
    long double Odd(long double ordinary) {
        const long double inf = std::numeric_limits<long double>::infinity();
        switch (std::uniform_int_distribution<>(0, 40)(rng)) {
        case 0:
            return 0;
        case 1:
            return -ordinary;
        case 2:
            return std::numeric_limits<long double>::quiet_NaN();
        case 3:
            return inf;
        case 4:
            return 1e300L;
        default:
            return ordinary;
        }
    }

    void AddProps(int count) {
        const PropKind kinds[] = {PropKind::Box,       PropKind::Truck,      PropKind::LowBeam,
                                  PropKind::RoundFire, PropKind::WindowFire, PropKind::BlackCar};
        for (int i = 0; i < count; ++i) {
            auto prop = MakeProp(world, kinds[rng() % std::size(kinds)]);
            prop->Build();
            prop->X = Odd(Uniform(-50, 400));
            prop->Y = Uniform(-9, 3);
            prop->HalfWidth = Odd(Uniform(0, 15));
            prop->HalfHeight = Uniform(0, 4);
            G.Props.push_back(std::move(prop));
        }
    }

    THitRect Box() {
        const double x = Uniform(-60, 420), y = Uniform(-10, 5);
        const double w = Uniform(0, 6), h = Uniform(0, 4);
        THitRect box{y + h, x - w, y - h, x + w};
        switch (rng() % 30) {
        case 0:
            std::swap(box.Left, box.Right);
            break;
        case 1:
            box.Left = std::numeric_limits<double>::quiet_NaN();
            break;
        case 2:
            box.Left = -std::numeric_limits<double>::infinity();
            break;
        case 3:
            box.Right = std::numeric_limits<double>::infinity();
            break;
        default:
            break;
        }
        return box;
    }

    void ExpectSameAnswers(int boxes) {
        for (int i = 0; i < boxes; ++i) {
            const THitRect box = Box();
            const double raise = rng() % 3 == 0 ? 0.3 : 0;
            ASSERT_EQ(FirstSolidProp(G, box, raise), EveryPropTested(G, box, raise))
                << "box " << box.Left << ".." << box.Right << " x " << box.Bottom << ".."
                << box.Top;
        }
    }
};

TEST_F(PropIndexTest, AnswersAsEveryPropTested) {
    for (int level = 0; level < 40; ++level) {
        G.Props.clear();
        AddProps(level % 5 == 0 ? 3 : 80);
        ExpectSameAnswers(300);
        // The props scroll together, a prop is moved on its own, the list grows.
        for (int step = 0; step < 5; ++step) {
            for (auto& p : G.Props) p->X -= 0.2L;
            G.Props[rng() % G.Props.size()]->X += Uniform(-5, 5);
            G.PropsByX.Moved();
            ExpectSameAnswers(60);
            AddProps(1);
            ExpectSameAnswers(60);
        }
    }
}

TEST_F(PropIndexTest, ANearTieInPlaceKeepsTheListsOrder) {
    // Two boxes the same box meets: the one first in the list is the answer, whichever
    // stands further left.
    for (long double nudge : {-1e-15L, 0.0L, 1e-15L}) {
        G.Props.clear();
        for (long double x : {10.0L + nudge, 10.0L}) {
            auto box = MakeProp(world, PropKind::Box);
            box->Build();
            box->X = x;
            G.Props.push_back(std::move(box));
        }
        const THitRect box = MakeHitRect(11.3L, 1, 0.5L, 0.5L);
        EXPECT_EQ(FirstSolidProp(G, box), G.Props[0].get());
    }
}

} // namespace
