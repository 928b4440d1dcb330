/*
 * Records how this process computes, then checks the record against what the rules need.
 * ThisMachine fills it from compile-time traits and the live control registers; ArithmeticProblem
 * reads nothing but that record and returns the first mismatch it meets.
 */
#include "core/arithmetic.h"

#include <cfloat>
#include <limits>

namespace {

// The x87 control word: precision control in bits 8-9 (3: 64-bit mantissa), rounding in
// bits 10-11 (0: to nearest). MXCSR: rounding in bits 13-14 (0: to nearest), flush to zero
// in bit 15, denormals as zero in bit 6.
constexpr uint16_t kX87Precision = 0x0300, kX87Rounding = 0x0c00;
constexpr uint32_t kSseRounding = 0x6000, kSseFlushToZero = 0x8000, kSseDenormalsAreZero = 0x0040;

} // namespace

Arithmetic ThisMachine() {
    Arithmetic a;
    a.longDoubleDigits = std::numeric_limits<long double>::digits;
    a.longDoubleMaxExponent = std::numeric_limits<long double>::max_exponent;
    a.evalMethod = FLT_EVAL_METHOD;
#if defined(__x86_64__) || defined(__i386__)
    a.x87 = true;
    __asm__ volatile("fnstcw %0" : "=m"(a.x87Control));
#if defined(__SSE_MATH__)
    // Without SSE arithmetic sseControl stays 0, which the checks below accept.
    __asm__ volatile("stmxcsr %0" : "=m"(a.sseControl));
#endif
#endif
    return a;
}

std::string ArithmeticProblem(const Arithmetic& a) {
    // Tested first: without an x87 the control word stays 0 and would be reported below as reduced
    // precision.
    if (!a.x87 || a.longDoubleDigits != 64 || a.longDoubleMaxExponent != 16384)
        return "long double here is not the x87 80-bit extended type the game's rules and "
               "saved games use (it has " +
               std::to_string(a.longDoubleDigits) + " mantissa bits, not 64)";
    if (a.evalMethod != 0)
        return "float and double here are computed in a wider type (FLT_EVAL_METHOD " +
               std::to_string(a.evalMethod) + ", not 0: build with SSE arithmetic)";
    // Both bits must be set: 0x037f passes, while 0x027f leaves 0x0200 under the mask and is
    // refused.
    if ((a.x87Control & kX87Precision) != kX87Precision)
        return "the x87 unit here rounds to less than its full 64-bit precision";
    if ((a.x87Control & kX87Rounding) != 0 || (a.sseControl & kSseRounding) != 0)
        return "the floating-point unit here does not round to nearest";
    if ((a.sseControl & (kSseFlushToZero | kSseDenormalsAreZero)) != 0)
        return "the floating-point unit here flushes small numbers to zero";
    return "";
}
