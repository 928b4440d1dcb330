// Small pieces every menu screen shares: picture buttons made from the sprite mesh, the
// 0.05-per-frame fade of a lit button, and the change sound.
#pragma once

#include "engine/engine.h"

#include <span>
#include <string>

class Stage;

// A hidden sprite of the mesh file showing the picture, at scale (sx, sy).
Handle MakeImageSprite(const std::string& meshFile, const std::string& imageFile, float sx,
                       float sy);

namespace menus {

// A picture sprite of a menu: image file, scale, location (world units).
struct SpriteSpec {
    const char* file;
    TVector2 scale;
    TVector2 location;
};

// The mesh sprite with the picture swapped in, scaled and placed; hidden.
Handle MakeMenuSprite(const SpriteSpec& look);

void ShowSprites(std::span<const Handle> sprites);
void HideSprites(std::span<const Handle> sprites);

// A lit picture's alpha moves 0.05 per frame towards 1 while its item is selected and
// towards 0 otherwise; it may end one rounding step beyond either bound and stays there.
template <class Real> void FadeLight(Real& level, bool lit) {
    if (lit) {
        if (level < Real(1)) level += Real(0.05);
    } else if (level > Real(0)) {
        level -= Real(0.05);
    }
}

template <class Real> void SetLight(Handle sprite, Real level) {
    iSpriteColorSet(sprite, 1, 1, 1, static_cast<float>(level));
}

// The change sound, restarted (iSoundPlayNow) when sound is on.
void PlayChangeSound(Stage& p);

// A text at `at` in `scale`, made smaller when it would reach further right than `widest`
// world units (a reason the service gave, a name): it stays inside its box.
void PrintWithin(const std::string& text, TVector2 at, float scale, float widest, Handle font);

struct PrintColour {
    float r, g, b, a = 1;
};

// A text centred as iPrintCentered centres it (nudged by `nudge` view pixels), in `colour`
// over a dark rim round its letters `rim` view pixels wide (two thirds of that on the
// diagonals): it reads over any picture behind it. The print colour is white after it.
void PrintCenteredOverRim(const std::string& text, TVector2 nudge, TVector2 scale, float advance,
                          Handle font, PrintColour colour, float rim);

// Print colours of menu texts.
inline void PrintGrey() {
    iPrintColorSet(0.8f, 0.8f, 0.8f, 1);
}
inline void PrintWhite() {
    iPrintColorSet(1, 1, 1, 1);
}

} // namespace menus
