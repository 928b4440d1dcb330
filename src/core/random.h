// The run-time random generator: seeded once per program, Random(n) uniform in 0..n-1.
#pragma once

#include <cstdint>
#include <random>

class TRandom {
  public:
    explicit TRandom(uint32_t seed = 1) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    int Random(int n) {
        if (n <= 0) return 0;
        return static_cast<int>(gen_() % static_cast<uint32_t>(n));
    }

  private:
    std::mt19937 gen_;
};
