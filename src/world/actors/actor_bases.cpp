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
