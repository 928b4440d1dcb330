/*
 * Builds the hero and changes his pose and motion for the control code and the level reset. The
 * rules' state is changed directly in the fields, while Pose and PlaceLayers only report to the
 * view through P.Events. BuildHero makes the pools; ResetMotion and StartAfresh put an existing
 * hero back without making them again.
 */
#include "world/hero/hero.h"

#include "world/hero/hero_missiles.h"
#include "world/world.h"

#include <numbers>

namespace {

void BuildPool(World& P, std::vector<std::unique_ptr<TMissile>>& pool, HeroMissileKind kind,
               int size) {
    pool.clear();
    for (int i = 0; i < size; ++i) {
        auto m = std::make_unique<THeroMissile>(P, kind);
        m->Build();
        m->MissileFree = 1;
        pool.push_back(std::move(m));
    }
}

} // namespace

// Serial is declared before P and so is set first, which is why it asks the parameter for its
// number.
THero::THero(World& program) : Serial(program.NewSerial()), P(program) {}

void THero::BuildHero() {
    FacingRight = 1;
    ScrollDistance = 0;
    LineOffset = 0;
    X = 0;
    Y = -8;
    HalfHeight = 1.9L;
    HalfWidth = 1.5L;
    LegsFrame = Aim = WFrame = LieFrame = 1;
    SupportLift = 0;
    JumpHoldTick = 0;
    StandCooldown = 5;
    Lying = Falling = Walking = Rising = Crawling = JumpCrouch = LandCrouch = CrawlReady = 0;

    BuildPool(P, MissilesC, HeroMissileKind::C, 15);
    Flames.assign(15, TFlameThrowlerMissile{});
    for (int j = 0; j < 15; ++j) {
        Flames[j].Build();
        Flames[j].Reach = j * 0.5L;
        // Elements farther out turn more slowly: the first at pi/50, about 0.063 radians a frame,
        // the last at about 0.032.
        Flames[j].TurnRate = (std::numbers::pi_v<long double> / 50) / (j / 15.0L + 1);
    }
    BuildPool(P, MissilesE, HeroMissileKind::E, 15);
    BuildPool(P, MissilesS, HeroMissileKind::S, 5);
    DieFrame = 1;
    // Armor is kept in the game record, so making the hero anew clears it there too.
    P.Game.SetArmor(0);
    BuildPool(P, MissilesA, HeroMissileKind::A, 15);
    BuildPool(P, MissilesB, HeroMissileKind::B, 45);

    PlaceLayers();
}

// The layers bsh and sh belong to the ground under the hero: they keep to the support's
// height and rise a tenth per jump step, while b, w and s follow the hero's centre.
void THero::PlaceLayers() {
    if (!P.Events.on) return;
    const long double base = GroundY + SupportLift + JumpStep / 10.0L;
    P.Events.Add({Event::HeroPlaced, FacingRight, 0, X, Y, base});
}

void THero::SetAim(int32_t a) {
    if (a == Aim) return;
    Aim = WFrame = a;
}

void THero::Pose(HeroPoseChange change, long double x, long double y) {
    P.Events.Add({Event::HeroPose, change, 0, x, y});
}

void THero::StartWalk(uint8_t d) {
    if (d != FacingRight) {
        Face(d, [&] { LegsFrame = 1; });
        // A turn drops the time Up has been held, so the wait for a jump begins again.
        JumpHoldTick = 0;
        PlaceLayers();
    }
    Walking = 1;
    // At the end of a landing: legs to frame 1 and standing, not walking.
    if (Falling) {
        LegsFrame = 1;
        Walking = 0;
    }
}

// Call only while lying: it adds back the 1.5 that LieDown took from Y, and a standing hero would
// be lifted off his support.
void THero::StandUp() {
    Pose(kOnFootShown);
    Pose(kLieHidden);
    EndCrawl();
    Lying = 0;
    Y += 1.5L;
    PlaceLayers();
    // From 5 this gives 4, which UpdateHero counts down to 0 before restoring 5; until then Keys
    // starts no walk or jump.
    StandCooldown -= 1;
    HalfHeight = 1.9L;
    HalfWidth = 1.5L;
    // Has to follow EndCrawl, which clears it.
    CrawlReady = 1;
}

// With CrawlReady cleared, Keys starts no further crawl until LieDown or StandUp sets it again.
void THero::EndCrawl() {
    LieFrame = 1;
    CrawlFrames = 0;
    Crawling = 0;
    CrawlReady = 0;
    PlaceLayers();
}

void THero::ResetMotion() {
    LegsFrame = LieFrame = 1;
    Walking = Dying = Crawling = Falling = Rising = Lying = 0;
    CrawlReady = JumpCrouch = LandCrouch = 0;
    JumpStep = 0;
    CrawlFrames = 0;
    StandCooldown = 5;
    JumpHoldTick = 0;
    SupportLift = 0;
    // The reset may come in the middle of a crouch, whose picture would otherwise stay.
    Pose(kSitHidden);
    PlaceLayers();
}

void THero::StartAfresh() {
    FreeMissiles();
    ForEachMissile([](TMissile& m) {
        m.MissileX = m.MissileY = m.MissileAngle = 0;
        m.MissileAge = 0;
    });
    PoseTick = DieTick = FireTick = JumpHoldTick = ChargeTick = 0;
    Charge = 0;
    RecoilAim = 0;
    // ForEachMissile does not reach the flames, and an angle left here would bend the next game's
    // first flame.
    for (auto& f : Flames) {
        f.FlameAngle = 0;
        f.FlameX = f.FlameY = 0;
    }
}

void THero::FreeMissiles() {
    ForEachMissile([](TMissile& m) { m.MissileFree = 1; });
}
