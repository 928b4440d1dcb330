// The run-time random generator: seeded once per program, Random(n) uniform in 0..n-1.
#pragma once

#include <cstdint>
#include <random>

// Where draws come from instead of the generator, for a program that is given one
// (WorldConfig::draws): a test chooses what each draw returns and sees the ranges drawn.
class DrawSource {
  public:
    virtual ~DrawSource() = default;
    // A value in 0..n-1 for a draw of range n (n >= 1).
    virtual int Draw(int n) = 0;
};

class TRandom {
  public:
    // The game's own generator, or the source given (not owned) in its place.
    explicit TRandom(uint32_t seed = 1, DrawSource* source = nullptr)
        : gen_(seed), source_(source) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    int Random(int n) {
        if (n <= 0) return 0;
        if (source_) return source_->Draw(n);
        return static_cast<int>(gen_() % static_cast<uint32_t>(n));
    }

  private:
    std::mt19937 gen_;
    DrawSource* source_;
};
