// The run-time random generator: seeded once per program, Random(n) uniform in 0..n-1.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <utility>

class TRandom {
  public:
    // Answers a draw of range n in place of the generator: lets a test choose what each draw
    // returns and see which ranges are drawn, in order.
    using Script = std::function<int(int n)>;

    explicit TRandom(uint32_t seed = 1) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    void SetScript(Script script) { script_ = std::move(script); }
    int Random(int n) {
        if (n <= 0) return 0;
        if (script_) return script_(n);
        return static_cast<int>(gen_() % static_cast<uint32_t>(n));
    }

  private:
    std::mt19937 gen_;
    Script script_;
};
