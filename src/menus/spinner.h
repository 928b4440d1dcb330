// The sign that the game is waiting for the score service: a ring of dots lit one after
// another, drawn every frame while something is on its way (the frame goes on meanwhile).
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>

class TSpinner {
  public:
    // The dots, hidden, of `dot` world units across, round `centre` (world units).
    void MakeSprites(TVector2 centre, float radius, float dot = 0.56f);
    // The ring round another centre.
    void Place(TVector2 centre);
    void Show();
    void Hide();
    // The lit dot moves on every tenth of a second; the ones it left fade behind it.
    void Draw(uint32_t ticks);

    std::array<Handle, 8> Dots{};

  private:
    float radius_ = 0;
};
