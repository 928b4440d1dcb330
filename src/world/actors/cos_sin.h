// The cosine and sine of an angle, kept while the angle stays the same: a missile flies at
// one angle all its life, a flame element mostly points where it is aimed, and the
// library's reduction of a long double angle past pi/4 is slow. The values are the
// library's own for that very angle (the same bits, its sign of zero too).
#pragma once

#include <cmath>

class CosSin {
  public:
    struct Pair {
        long double cos, sin;
    };

    const Pair& Of(long double angle) {
        if (!made_ || !(angle == angle_ && std::signbit(angle) == std::signbit(angle_))) {
            angle_ = angle;
            pair_ = {std::cos(angle), std::sin(angle)};
            made_ = true;
        }
        return pair_;
    }

  private:
    long double angle_ = 0;
    Pair pair_{1, 0};
    bool made_ = false;
};

// The sine alone, kept the same way: a bonus's wave asks for the sine of the phase it
// left in the frame before.
class Sine {
  public:
    long double Of(long double angle) {
        if (!made_ || !(angle == angle_ && std::signbit(angle) == std::signbit(angle_))) {
            angle_ = angle;
            sin_ = std::sin(angle);
            made_ = true;
        }
        return sin_;
    }

  private:
    long double angle_ = 0, sin_ = 0;
    bool made_ = false;
};
