#include "actors/effects.h"

#include "core/program.h"

void PlayEffect(Program& P, Handle sound) {
    if (P.Settings.SoundOn == 1) iSoundPlayNow(sound, 0);
}
