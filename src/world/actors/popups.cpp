/*
 * Moves a pop-up through its flags: ReleasePopup makes it active and rising, Spawn turns the rise
 * into a fall, and CollectPopup or a rise past 15 ends it. Each of these changes adds an event
 * with the pop-up's serial.
 */
#include "world/actors/popups.h"

#include "world/actors/falling.h"
#include "world/world.h"

namespace {
void Tell(World& P, Event what, const TScore& popup) {
    P.Events.Add({what, static_cast<int32_t>(popup.Serial)});
}
} // namespace

void TScore100::Build() {
    Active = Falling = Rising = Collectable = 0;
    Alpha = 1.0L;
    X = Y = 0;
    HalfWidth = 1.0L;
    HalfHeight = 0.5L;
}

void TScore100::Update(int32_t, int32_t) {
    if (Rising) {
        Y += 0.1L;
        // Released at y = 0, it passes 15 after about 150 frames, with Alpha near 0.25.
        Alpha -= 0.005L;
        if (Alpha <= 0) Alpha = 0;
        if (Y > 15) {
            // Gone for good: it can no longer be shot or collected.
            Active = 0;
            Tell(P, Event::PopupGone, *this);
        }
    }
    if (Falling) FallStep(P, X, Y, HalfWidth, HalfHeight);
}

void TScore100::Spawn() {
    Rising = 0;
    Falling = 1;
    Collectable = 1;
    Tell(P, Event::PopupShot, *this);
}

void ReleasePopup(World& P, TScore& popup, long double x, long double y) {
    popup.Active = 1;
    popup.Rising = 1;
    popup.X = x;
    popup.Y = y;
    Tell(P, Event::PopupReleased, popup);
}

void CollectPopup(World& P, TScore& popup) {
    Tell(P, Event::PopupTaken, popup);
    // The points depend on the class, so another kind of pop-up would add none.
    if (dynamic_cast<TScore100*>(&popup)) P.Game.SetScore(P.Game.GetScore() + 100);
    popup.Collectable = 0;
    popup.Active = 0;
}
