#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/score.h"

TScore::~TScore() {
    iSoundDestroy(BonusHitSound);
    iSoundDestroy(TakeSound);
}

TEnemy::~TEnemy() {
    for (Handle t : TexLeft) iTextureDestroy(t);
    for (Handle t : TexRight) iTextureDestroy(t);
    for (auto& m : Missiles) {
        if (m) iSpriteDestroy(m->MissileSprite);
        m.reset();
    }
    Popup.reset();
    iSoundDestroy(DieSound);
}

TBonus::~TBonus() {
    iSpriteDestroy(Sprite);
    iSpriteDestroy(FlashSprite);
    for (Handle t : FlashTextures) iTextureDestroy(t);
    iSoundDestroy(BonusHitSound);
    iSoundDestroy(TakeSound);
}
