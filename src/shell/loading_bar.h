// The loading bar under the loading pictures: ten pictures, one step each.
#pragma once

class Shell;

// The bar shows texture `step` (1..10) of LoadingBarTextures; NextBarStep moves it on by one.
void SetLoadingBarStep(Shell& p, int step);
void NextBarStep(Shell& p);
