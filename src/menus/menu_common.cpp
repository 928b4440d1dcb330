#include "menus/menu_common.h"

#include "core/engine_init.h"
#include "core/program.h"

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

void PlayChangeSound(Program& p) {
    if (p.Settings.SoundOn == 1) iSoundPlayNow(p.Assets.MenuChangeSound, 0);
}

} // namespace menus
