/*
 * Checks the player's setting at each start of a sound; one already playing is not stopped here.
 */
#include "actors/effects.h"

#include "core/program.h"

void PlayEffect(Program& P, Handle sound, int loops) {
    if (P.Settings.SoundOn == 1) iSoundPlayNow(sound, loops);
}

void KeepEffectLooping(Program& P, Handle sound) {
    if (!iSoundPlaying(sound)) PlayEffect(P, sound, -1);
}
