/*
 * Passes each request on as one Event::Sound entry holding the sound's number and whether to play,
 * loop or stop it.
 */
#include "world/actors/effects.h"

#include "world/world.h"

namespace {
void Tell(World& P, WorldSound sound, SoundDone done) {
    P.Events.Add({Event::Sound, static_cast<int32_t>(sound), done});
}
} // namespace

void PlaySound(World& P, WorldSound sound) {
    Tell(P, sound, kSoundPlay);
}

void LoopSound(World& P, WorldSound sound) {
    Tell(P, sound, kSoundLoop);
}

void StopSound(World& P, WorldSound sound) {
    Tell(P, sound, kSoundStop);
}
