// How the props look: a sprite for each box, car, truck and beam, with one texture shared by
// the kind; nothing for a wagon's roof; a particle system for each fire, in the particle
// space seen through the camera, its emitter put there once and left there, so the flames
// drift back as the camera follows the scroll.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>
#include <vector>

class Stage;
class TFirstPlaneThing;

struct PropLook {
    uint32_t Serial = 0;
    Handle Sprite = 0;                // boxes, cars, trucks and beams
    Handle Particle = 0, Emitter = 0; // fires
    TVector3 Gravity;
    bool Placed = false; // a fire's emitter stands where its first place put it
};

struct PropsView {
    std::vector<PropLook> Props;
    // The texture of each sprite prop kind (by the kind's number), made by the first prop
    // of the kind and kept for the run.
    std::array<Handle, 6> KindTextures{};
};

// The look of a prop the world made, and its end.
PropLook MakePropLook(Stage& p, const TFirstPlaneThing& prop);
void DropPropLook(PropLook& look);
// Every prop where it stands (a fire's flames lean to where it is).
void PlaceProps(Stage& p);
void ShowProps(Stage& p);
void HideProps(Stage& p);
// Every fire's flames burn on, in the order of the props.
void EmitFires(Stage& p);
