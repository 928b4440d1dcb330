// The verifier's refusal of a machine whose arithmetic is not the game's: each way a machine
// can part from it is named, and this machine, as it runs, is the game's until its units are
// set otherwise.
#include "core/arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// The baseline the cases depart from. In 0x037f both precision bits (0x0300) are set, which
// selects 64-bit x87 precision, and both rounding bits (0x0c00) are clear, which selects round to
// nearest. In 0x1f80 the SSE rounding bits (0x6000), flush to zero (0x8000) and denormals as zero
// (0x0040) are all clear.
Arithmetic Game() {
    return {64, 16384, true, 0, 0x037f, 0x1f80}; // as Linux starts a process on x86-64
}

TEST(Arithmetic, EveryDepartureFromTheGamesIsNamed) {
    // The control words are altered bit by bit: 0x027f leaves 0x0200 in the precision field, which
    // is 53 bits, 0x0400 rounds x87 results down, and 0x4000 rounds SSE results up.
    const struct {
        const char* what;
        void (*change)(Arithmetic&);
        const char* named;
    } cases[] = {
        {"quad precision (AArch64)", [](Arithmetic& a) { a.x87 = false, a.longDoubleDigits = 113; },
         "113 mantissa bits"},
        {"double-double (POWER)", [](Arithmetic& a) { a.x87 = false, a.longDoubleDigits = 106; },
         "106 mantissa bits"},
        {"long double as double",
         [](Arithmetic& a) { a.longDoubleDigits = 53, a.longDoubleMaxExponent = 1024; },
         "53 mantissa bits"},
        {"x87 floats (i386)", [](Arithmetic& a) { a.evalMethod = 2; }, "FLT_EVAL_METHOD 2"},
        {"53-bit x87 precision", [](Arithmetic& a) { a.x87Control = 0x027f; }, "64-bit precision"},
        {"x87 rounding down", [](Arithmetic& a) { a.x87Control |= 0x0400; }, "round to nearest"},
        {"SSE rounding up", [](Arithmetic& a) { a.sseControl |= 0x4000; }, "round to nearest"},
        {"flush to zero", [](Arithmetic& a) { a.sseControl |= 0x8000; }, "to zero"},
        {"denormals as zero", [](Arithmetic& a) { a.sseControl |= 0x0040; }, "to zero"},
    };
    EXPECT_EQ(ArithmeticProblem(Game()), "");
    for (const auto& c : cases) {
        // A fresh copy for each case, so the message can come from that one change and not from an
        // earlier row.
        Arithmetic a = Game();
        c.change(a);
        EXPECT_NE(ArithmeticProblem(a).find(c.named), std::string::npos)
            << c.what << ": " << ArithmeticProblem(a);
    }
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Arithmetic, ThisMachineIsTheGamesUntilItsUnitsAreSetOtherwise) {
    ASSERT_EQ(ArithmeticProblem(ThisMachine()), "");

    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    // Replaces the two-bit precision field and keeps the rest: 0x037f becomes 0x007f, then 0x027f.
    const uint16_t doublePrecision = uint16_t((control & ~0x0300) | 0x0200);
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
    const std::string lowered = ArithmeticProblem(ThisMachine());
    // Restored before the expectation, so that a failed check cannot leave later long double work
    // in this thread at 53 bits.
    __asm__ volatile("fldcw %0" : : "m"(control));
    EXPECT_NE(lowered.find("64-bit precision"), std::string::npos) << lowered;

    const unsigned sse = _mm_getcsr();
    _mm_setcsr(sse | 0x8000);
    const std::string flushed = ArithmeticProblem(ThisMachine());
    _mm_setcsr(sse);
    EXPECT_NE(flushed.find("to zero"), std::string::npos) << flushed;

    // Shows that both registers were put back, and that the answer follows the units as they are
    // now, not as they were at the first call.
    EXPECT_EQ(ArithmeticProblem(ThisMachine()), "");
}
#endif

} // namespace
