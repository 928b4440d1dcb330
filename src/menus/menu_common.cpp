#include "menus/menu_common.h"

#include "view/stage.h"

Handle MakeImageSprite(const std::string& meshFile, const std::string& imageFile, float sx,
                       float sy) {
    Handle sprite = iSpriteCreate(meshFile, 0);
    Handle texture = iTextureCreate(imageFile);
    iSpriteTextureSwap(sprite, texture);
    iSpriteScaleSet(sprite, {sx, sy});
    return sprite;
}

namespace menus {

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
    if (wide > widest) scale *= widest / wide;
    iPrint(text, at, {scale, scale}, 0.1f, font);
}

void PlayChangeSound(Stage& p) {
    if (p.Settings.SoundOn == 1) iSoundPlayNow(p.Assets.MenuChangeSound, 0);
}

} // namespace menus
