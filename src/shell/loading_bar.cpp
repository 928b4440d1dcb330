/*
 * Moves the loading bar by swapping one step's texture for another's.
 */
#include "shell/loading_bar.h"

#include "shell/shell.h"

void SetLoadingBarStep(Shell& p, int step) {
    auto& s = p.Assets;
    // From the tenth step NextBarStep asks for 11, which changes nothing.
    if (step < 1 || step > 10) return;
    if (s.LoadingBarStep >= 1)
        iSpriteTextureSwap(s.LoadingBarSprite, s.LoadingBarTextures[s.LoadingBarStep]);
    iSpriteTextureSwap(s.LoadingBarSprite, s.LoadingBarTextures[step]);
    s.LoadingBarStep = step;
}

void NextBarStep(Shell& p) {
    SetLoadingBarStep(p, p.Assets.LoadingBarStep + 1);
}
