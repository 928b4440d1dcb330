// What korvanta-verify said of a run, and what the server makes of it. The verifier prints
// one line of JSON: {"verdict":"verified","claimed_score":4350,"score":4350,"level":3,
// "frames":41233,"version":"1.4.0"}, the verdict being "verified", "diverged at frame N",
// "invalid: why" or "other version", and exits 0 when verified, 1 otherwise, 2 when it could
// not read the file.
#pragma once

#include "child_runner.h"
#include "storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

struct VerifierReport {
    std::string verdict;
    std::optional<std::int64_t> claimedScore, score, level, frames;
    std::string version;
};

// The report in the verifier's output: one JSON object on one line (white space around it
// allowed), its fields in any order, unknown ones ignored. Nullopt for anything else.
std::optional<VerifierReport> ParseVerifierOutput(std::string_view output);

// A verdict for the run, or none when the verifier could not judge it through no fault of
// the run (it did not start, or could not read the file the server wrote): `problem` says
// why, and the run waits for another try.
struct Judgement {
    std::optional<RunVerdict> verdict;
    std::string problem;
};

// A run is verified only when the verifier says so, exits 0, and the score it replayed, the
// score the recording claims and the score stored for the result are one. A run of another
// game version is not checked; anything else (diverged, invalid, a crash, a limit reached,
// an answer not understood) refuses it.
Judgement Judge(const ChildOutcome& outcome, std::int64_t storedScore, const ChildLimits& limits,
                std::int64_t now);

} // namespace scoreserver
