/*
 * Keeps a ring of dot sprites whose brightness runs round with the clock. MakeSprites comes first,
 * since it stores the radius that Place uses; after that Draw takes only the tick count, so a
 * skipped frame never puts the ring out of step.
 */
#include "menus/spinner.h"

#include "menus/menu_common.h"

#include <cmath>

namespace {
constexpr uint32_t kStepMs = 100;
// The sprite mesh is 1.6 units across at scale 1.
constexpr float kMeshSide = 1.6f;
} // namespace

void TSpinner::MakeSprites(TVector2 centre, float radius, float dot) {
    radius_ = radius;
    for (Handle& d : Dots)
        d = menus::MakeMenuSprite({"data/SpinDot.png", {dot / kMeshSide, dot / kMeshSide}, centre});
    Place(centre);
}

void TSpinner::Place(TVector2 centre) {
    for (size_t i = 0; i < Dots.size(); ++i) {
        // Clockwise from the top.
        const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(Dots.size());
        iSpriteLocationSet(Dots[i], {centre.x + radius_ * static_cast<float>(std::sin(angle)),
                                     centre.y + radius_ * static_cast<float>(std::cos(angle))});
    }
}

void TSpinner::Show() {
    menus::ShowSprites(Dots);
}

void TSpinner::Hide() {
    menus::HideSprites(Dots);
}

void TSpinner::Draw(uint32_t ticks) {
    const size_t count = Dots.size();
    const size_t lit = (ticks / kStepMs) % count;
    for (size_t i = 0; i < count; ++i) {
        // How many steps ago dot i was lit, with count added so the unsigned difference can't
        // wrap. At 950 ticks dot 1 is lit, dot 0 is 1 behind (0.85), and dot 2 is 7 behind, held
        // at 0.15.
        const size_t behind = (lit + count - i) % count;
        menus::SetLight(Dots[i], std::max(0.15, 1.0 - 0.15 * static_cast<double>(behind)));
    }
}
