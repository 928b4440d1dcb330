/*
 * Small helpers the menus share for making, showing and hiding sprites, fitting or outlining text,
 * and playing the selection sound. They keep no state, so the handles belong to the caller.
 */
#include "menus/menu_common.h"

#include "view/stage.h"

#include <cmath>

Handle MakeImageSprite(const std::string& meshFile, const std::string& imageFile, float sx,
                       float sy) {
    Handle sprite = iSpriteCreate(meshFile, 0);
    Handle texture = iTextureCreate(imageFile);
    iSpriteTextureSwap(sprite, texture);
    iSpriteScaleSet(sprite, {sx, sy});
    return sprite;
}

namespace menus {

// Starts from the common sprite mesh at scale 1, then sets the scale and place asked for.
Handle MakeMenuSprite(const SpriteSpec& look) {
    Handle sprite = MakeImageSprite("data/sprite.x", look.file, 1, 1);
    iSpriteScaleSet(sprite, look.scale);
    iSpriteLocationSet(sprite, look.location);
    return sprite;
}

void ShowSprites(std::span<const Handle> sprites) {
    for (Handle s : sprites) iSpriteShow(s);
}

void HideSprites(std::span<const Handle> sprites) {
    for (Handle s : sprites) iSpriteHide(s);
}

void PrintWithin(const std::string& text, TVector2 at, float scale, float widest, Handle font) {
    const float wide = iTextWidth(text, {scale, scale}, 0.1f, font);
    // Only shrinks: at scale 0.5, a width of 10 against a limit of 8 gives 0.4.
    if (wide > widest) scale *= widest / wide;
    iPrint(text, at, {scale, scale}, 0.1f, font);
}

void PrintCenteredOverRim(const std::string& text, TVector2 nudge, TVector2 scale, float advance,
                          Handle font, PrintColour colour, float rim) {
    // Pulls the diagonal copies in so the rim looks round: a rim of 3 gives 2.
    const float d = std::round(rim * 2 / 3);
    const TVector2 around[] = {{-rim, 0}, {rim, 0}, {0, -rim}, {0, rim},
                               {-d, -d},  {d, -d},  {-d, d},   {d, d}};
    // The rim fades with the text, at nine tenths of its alpha.
    iPrintColorSet(0.08f, 0.04f, 0.1f, 0.9f * colour.a);
    for (const TVector2 o : around)
        iPrintCentered(text, {nudge.x + o.x, nudge.y + o.y}, scale, advance, font, 0);
    iPrintColorSet(colour.r, colour.g, colour.b, colour.a);
    iPrintCentered(text, nudge, scale, advance, font, 0);
    // The print colour ends as white, not as the caller had it.
    iPrintColorSet(1, 1, 1, 1);
}

void PlayChangeSound(Stage& p) {
    if (p.Settings.SoundOn == 1) iSoundPlayNow(p.Assets.MenuChangeSound, 0);
}

} // namespace menus
