// Foreground props: solid boxes that stop walkers and missiles and carry whatever stands on
// them, the invisible roof boxes of train wagons, and fires, which are only decoration and
// which every collision test skips.
#pragma once

#include "engine/types.h"

#include <cstdint>
#include <memory>

class World;

// Kind numbers as the saved game stores them.
enum class PropKind : uint8_t {
    Box = 1,
    BlackCar = 2,
    YellowCar = 3,
    Truck = 4,
    LowBeam = 5,
    VagonRectangle = 6,
    WindowFire = 7,
    RoundFire = 8,
};

// What a saved game keeps of a prop besides its kind, all of which a game read back takes
// again (world/save_fields.h): its place and box.
struct PropState {
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
};

class TFirstPlaneThing : public PropState {
  public:
    explicit TFirstPlaneThing(World& program, bool fire = false);
    virtual ~TFirstPlaneThing() = default;
    TFirstPlaneThing(const TFirstPlaneThing&) = delete;
    TFirstPlaneThing& operator=(const TFirstPlaneThing&) = delete;

    // Its size (and place) as the kind makes it.
    virtual void Build() = 0;
    virtual PropKind Kind() const = 0;
    // Asked of every prop by every collision test in every frame: kept, not looked up.
    bool IsFire() const { return fire_; }

    const uint32_t Serial; // see World::NewSerial

  protected:
    World& P;

  private:
    const bool fire_;
};

// Boxes, cars, trucks and beams: one picture each.
class TSpriteProp : public TFirstPlaneThing {
  public:
    TSpriteProp(World& program, PropKind kind) : TFirstPlaneThing(program), kind_(kind) {}
    void Build() override;
    PropKind Kind() const override { return kind_; }

  private:
    PropKind kind_;
};

class TBox : public TSpriteProp {
  public:
    explicit TBox(World& p) : TSpriteProp(p, PropKind::Box) {}
};
class TBlackCar : public TSpriteProp {
  public:
    explicit TBlackCar(World& p) : TSpriteProp(p, PropKind::BlackCar) {}
};
class TYellowCar : public TSpriteProp {
  public:
    explicit TYellowCar(World& p) : TSpriteProp(p, PropKind::YellowCar) {}
};
class TTruck : public TSpriteProp {
  public:
    explicit TTruck(World& p) : TSpriteProp(p, PropKind::Truck) {}
};
class TLowBeam : public TSpriteProp {
  public:
    explicit TLowBeam(World& p) : TSpriteProp(p, PropKind::LowBeam) {}
};

// The roof of a train wagon: a box with no picture.
class TVagonRectangle : public TFirstPlaneThing {
  public:
    using TFirstPlaneThing::TFirstPlaneThing;
    void Build() override;
    PropKind Kind() const override { return PropKind::VagonRectangle; }
};

// A fire: flames in the particle space seen through the camera.
class TFire : public TFirstPlaneThing {
  public:
    explicit TFire(World& program) : TFirstPlaneThing(program, true) {}
    void Build() override;
    // The flames' size at birth and at death; the generator chooses them for each fire.
    TVector2 SizeFirst{1, 2}, SizeSecond{2, 4};
};

class TWindowFire : public TFire {
  public:
    using TFire::TFire;
    PropKind Kind() const override { return PropKind::WindowFire; }
};

class TRoundFire : public TFire {
  public:
    using TFire::TFire;
    PropKind Kind() const override { return PropKind::RoundFire; }
};

// A new, unbuilt prop of a kind (the class code the saved game stores); null for a code
// that names no prop.
std::unique_ptr<TFirstPlaneThing> MakeProp(World& P, PropKind kind);
