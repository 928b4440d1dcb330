// The score server's reading of what korvanta-verify printed, and its judgement of a run from
// that and an exit status: any bytes give a verdict or a reason to wait, never a crash, and a
// run is only ever verified when the report says so, with its scores matching the stored one
// and, for a result of a player, the game the submission named.
#include "verdict.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    scoreserver::ChildOutcome outcome;
    outcome.end = scoreserver::ChildOutcome::End::Exited;
    outcome.code = data[0] % 4;
    const std::int64_t stored = data[1] & 0x7f;
    // The high bit: a result of a player, game 7 issued at 100 and sent at 200.
    scoreserver::RunJob job;
    job.score = stored;
    if (data[1] & 0x80) {
        job.origin = scoreserver::Origin::Issued;
        job.pk = "ab";
        job.game = 7;
        job.issued = 100;
        job.gameSignature = "cd";
        job.submitted = 200;
    }
    outcome.output.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    auto report = scoreserver::ParseVerifierOutput(outcome.output);
    auto judged = scoreserver::Judge(outcome, job, scoreserver::ChildLimits{}, 1000);
    if (judged.verdict && judged.verdict->state == scoreserver::CheckState::Verified) {
        if (!report || report->verdict != "verified" || outcome.code != 0) std::abort();
        if (report->score != stored || report->claimedScore != stored) std::abort();
        if (job.origin != scoreserver::Origin::None &&
            (report->origin != "issued" || report->pk != job.pk || report->game != job.game ||
             report->issued != job.issued || report->gameSignature != job.gameSignature ||
             !report->playedMs || *report->playedMs > 105 * 1000))
            std::abort();
    }
    if (!judged.verdict && outcome.code != 2) std::abort();
    return 0;
}
