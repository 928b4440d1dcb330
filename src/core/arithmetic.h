// The arithmetic the game's rules run in. Positions, speeds and the saved game are x87 80-bit
// extended reals (long double on x86 and x86-64), rounded to nearest at full precision; float
// and double are computed in their own width (SSE), with subnormals kept. Two machines that
// both compute so replay a run to the same frame; one that computes otherwise may not, and a
// verdict from it would not be the game's.
#pragma once

#include <cstdint>
#include <string>

struct Arithmetic {
    int longDoubleDigits = 0;      // bits of the long double's mantissa
    int longDoubleMaxExponent = 0; // its largest binary exponent
    bool x87 = false;              // long double is the x87's own type
    int evalMethod = 0;            // FLT_EVAL_METHOD: 0 for float and double in their width
    uint16_t x87Control = 0;       // the x87 control word (precision and rounding)
    uint32_t sseControl = 0;       // MXCSR (rounding, flush to zero, denormals as zero)
};

// This process's arithmetic, read now.
Arithmetic ThisMachine();

// Why a verdict reached with `a` could differ from the game's, or "" where it cannot.
std::string ArithmeticProblem(const Arithmetic& a);
