/*
 * Starts one of two tracks after stopping the other, only while the running MusicOn is nonzero; a
 * name other than "1" or "2" changes nothing.
 */
#include "menus/music.h"

#include "view/stage.h"

void PlayMusic(Stage& p, const std::string& track) {
    if (p.Settings.MusicOn == 0) return;
    if (track == "1") {
        iSoundStop(p.Assets.GameMusic, 0);
        iSoundPlayNow(p.Assets.MenuMusic, -1);
    } else if (track == "2") {
        iSoundStop(p.Assets.MenuMusic, 0);
        iSoundPlayNow(p.Assets.GameMusic, -1);
    }
}

void StopMusic(Stage& p, const std::string&) {
    iSoundStop(p.Assets.MenuMusic, 0);
    iSoundStop(p.Assets.GameMusic, 0);
}
