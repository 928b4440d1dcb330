// What korvanta-verify said of a run, and what the server makes of it. The verifier prints
// one line of JSON: {"verdict":"verified","claimed_score":4350,"score":4350,"level":3,
// "frames":41233,"version":"1.4.0","origin":"issued","pk":"3f1c...","game":907,
// "issued":1767225600,"game_signature":"9a0b...","played_ms":618495}, the verdict being
// "verified", "diverged at frame N", "invalid: why" or "other version" ("score" and "level"
// only when a replay ran; the game's fields only for a game of a player, and a daily game's
// "day" and "daily_seed" besides), and exits 0 when verified, 1 otherwise, 2 when it could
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
    // The recording's game: "none", "issued", "offline" or "daily", and for a game of a
    // player its key, number, issue time and the service's signature (hexadecimal), and the
    // time its frames take; for a daily game its day ("YYYY-MM-DD") and the day's seed.
    std::string origin;
    std::string pk, gameSignature, day;
    std::optional<std::int64_t> game, issued, playedMs, dailySeed;
};

// The time a game's number may be issued before its submission beyond the time its frames
// take: the verifier counts every frame at the fixed step, the service whole seconds (and
// several services may each read their own clock).
inline constexpr std::int64_t kPlayedTimeGraceSeconds = 5;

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
// score the recording claims and the score stored for the result are one; for a result of a
// player, also when the recording is of the game the submission named (its key, number,
// issue time and signature; a daily game's day and seed too) and its frames take no longer
// than the time from the number's
// issue to the submission, give or take kPlayedTimeGraceSeconds. A run of another game
// version is not checked; anything else (diverged, invalid, another game, a crash, a limit
// reached, an answer not understood) refuses it.
Judgement Judge(const ChildOutcome& outcome, const RunJob& job, const ChildLimits& limits,
                std::int64_t now);
// The same for a result of no player stored with that score.
Judgement Judge(const ChildOutcome& outcome, std::int64_t storedScore, const ChildLimits& limits,
                std::int64_t now);

} // namespace scoreserver
