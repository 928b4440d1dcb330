#include "world/actors/effects.h"

#include "world/world.h"

void PlayEffect(World& P, Handle sound, int loops) {
    if (P.Settings.SoundOn == 1) iSoundPlayNow(sound, loops);
}

void KeepEffectLooping(World& P, Handle sound) {
    if (!iSoundPlaying(sound)) PlayEffect(P, sound, -1);
}
