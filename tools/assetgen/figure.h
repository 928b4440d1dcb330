// The soldier figure shared by the hero and the terrorists: a side view facing right, in
// model units where the figure's box centre is (0, 0), the soles at y -1.9 and the top of the
// head at about +1.9.
#pragma once

#include "canvas.h"

namespace assetgen {

enum class Headgear { Headband, Balaclava, Beanie, Bandana, Helmet, Beret, GasMask, Cap };
enum class Gun { Rifle, Carbine, LongRifle, Launcher, Smg };

struct FigureStyle {
    Rgb skin, hair, shirt, vest, pants, boots, headgear, accent;
    Headgear head = Headgear::Headband;
    Gun gun = Gun::Rifle;
    double bulk = 1.0; // width of the torso
};

struct FigurePose {
    Pt hip{0, -0.15};
    Pt nearAnkle{0.2, -1.8}, farAnkle{-0.15, -1.8};
    double lean = 0;                   // torso tilt about the hip, radians, positive leans back
    Pt head{0.06, 1.42};               // before the lean, for the hip at its standing place
    Pt muzzle{1.5, 0.35};              // gun muzzle (world of the figure, after the lean)
    double aim = 0;                    // direction of the barrel, radians
    double gripU = -1.0, foreU = -0.5; // where the hands hold the gun, along the barrel
    bool gun = true;
    bool armsFlung = false; // dying: arms thrown up, no gun in hand
    double headTilt = 0;
    Pt elbowToward{0, -1}; // which way the elbows bend
};

enum FigurePart { kLegs = 1, kBody = 2, kArms = 4, kAll = 7 };

void drawFigure(Canvas& c, const FigureStyle& st, const FigurePose& p, int parts);
// The gun on its own, muzzle at the origin pointing along +x.
void drawGun(Canvas& c, const FigureStyle& st);
double gunLength(Gun g);

// The walk cycle shared by everyone: frame 0 stands, 1..4 walk, 5 rises, 6 falls.
FigurePose legsPose(int frame);

// Joint of a two-bone limb from a to b, bending toward `toward`.
Pt joint(Pt a, Pt b, double l1, double l2, Pt toward);

} // namespace assetgen
