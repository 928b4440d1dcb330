/*
 * Gives foreground props their sizes and makes them from their kind number. MakeProp returns a
 * prop whose box is still empty, so Build must run before the collision tests can use it.
 */
#include "world/actors/props.h"

#include "world/world.h"

#include <iterator>

namespace {

struct SpritePropRow {
    PropKind kind;
    long double halfWidth, halfHeight;
};

constexpr SpritePropRow SpritePropRows[] = {
    {PropKind::Box, 1.5L, 1.2L},       {PropKind::BlackCar, 5.0L, 1.0L},
    {PropKind::YellowCar, 2.0L, 0.5L}, {PropKind::Truck, 3.0L, 3.4L},
    {PropKind::LowBeam, 15.0L, 0.5L},
};

const SpritePropRow& RowOf(PropKind kind) {
    for (const auto& row : SpritePropRows)
        if (row.kind == kind) return row;
    // A kind without a row gets the size of a box.
    return SpritePropRows[0];
}

} // namespace

TFirstPlaneThing::TFirstPlaneThing(World& program, bool fire)
    : Serial(program.NewSerial()), P(program), fire_(fire) {}

void TSpriteProp::Build() {
    const SpritePropRow& row = RowOf(kind_);
    X = 0;
    Y = 0;
    HalfWidth = row.halfWidth;
    HalfHeight = row.halfHeight;
}

void TVagonRectangle::Build() {
    X = 0;
    Y = 0;
    HalfHeight = 5.6L;
    HalfWidth = 26.0L;
}

// X and Y are left alone here, while the other Build methods set them to 0, so those props must be
// placed after Build.
void TFire::Build() {
    HalfWidth = 2.3L;
    HalfHeight = 1.6L;
}

namespace {
template <class T> std::unique_ptr<TFirstPlaneThing> Make(World& P) {
    return std::make_unique<T>(P);
}
} // namespace

std::unique_ptr<TFirstPlaneThing> MakeProp(World& P, PropKind kind) {
    // Indexed by the class code; entry 0 is unused.
    using Factory = std::unique_ptr<TFirstPlaneThing> (*)(World&);
    // The order must follow the numbers of PropKind: Truck is 4, and entry 4 makes a TTruck.
    static constexpr Factory kFactories[] = {
        nullptr,          Make<TBox>,     Make<TBlackCar>,       Make<TYellowCar>,
        Make<TTruck>,     Make<TLowBeam>, Make<TVagonRectangle>, Make<TWindowFire>,
        Make<TRoundFire>,
    };
    const auto code = static_cast<size_t>(kind);
    return code >= 1 && code < std::size(kFactories) ? kFactories[code](P) : nullptr;
}
