#include "menus/sending.h"

#include "menus/daily_run.h"
#include "menus/name_taken.h"
#include "menus/notice.h"
#include "menus/player_games.h"
#include "menus/screens.h"
#include "scores/score_request.h"
#include "world/run_file.h"

#include <iostream>
#include <utility>

namespace {

// The recording of the game whose result this is: it ended at this score.
std::vector<uint8_t> RecordingOf(const Screens& p, int32_t score) {
    const RunRecorder& run = p.Run;
    if (!run.Has() || run.Recording() || run.Run().claimedScore != score) return {};
    return EncodeRunFile(run.Run());
}

// What the menus say of a result the service took: the place it took on the world table, or
// on the day's board for a daily game (a practice one takes none).
std::string SentNotice(const Screens& p, int rank) {
    if (IsDailyPractice(p)) return "Result sent for practice";
    const std::string board = IsDailyGame(p) ? "daily rank " : "world rank ";
    return rank > 0 ? "Result sent: " + board + std::to_string(rank) : std::string("Result sent");
}

} // namespace

bool StartSending(Screens& p) {
    const std::string name = p.RecordInputMenuObj.NameText();
    const int32_t score = p.Game.GetScore();
    // A submission that a restart broke off goes again as it was: the service takes it once.
    auto known = std::exchange(p.PendingSubmission, std::nullopt);
    scores::ScoreSubmission s{name, score, p.Settings.CountryText(), RecordingOf(p, score), {}};
    if (!s.run.empty()) s.signer = SignerOf(p, p.Run.Run());
    // The recordings an earlier run could not send go after this one.
    SendKeptUploads(p);
    return p.OnlineClient.Start(std::move(s), std::move(known));
}

bool CarryOutSendOutcome(Screens& p) {
    const auto result = p.OnlineClient.TakeOutcome();
    // A run reports only to the dialog that is waiting for it.
    if (!result || p.GameState() != gsSending) return false;
    iPrintsHide();
    p.SendRefused = result->outcome == scores::SendOutcome::Refused;
    switch (result->outcome) {
    case scores::SendOutcome::Sent:
        NoticeFor(p, SentNotice(p, result->rank));
        p.ChangeState(gsMainMenu);
        break;
    case scores::SendOutcome::Refused:
        std::cerr << "korvanta: the score service refused the result: " << result->reason << "\n";
        // Its recording, kept as the submission went, is of no use now.
        if (const auto run = RecordingOf(p, p.Game.GetScore()); !run.empty())
            DropKeptUpload(p, scores::RunDigest(run));
        // Another player's name: the player types another and sends again.
        if (scores::NameTaken(result->reason)) {
            p.SendRefused = false;
            ShowNameTaken(p, result->reason);
            break;
        }
        p.ChangeState(gsConnectFailed);
        break;
    case scores::SendOutcome::ConnectFailed:
        // It may have arrived: YES sends it again, which the service takes once.
        p.PendingSubmission = p.OnlineClient.Submission();
        p.ChangeState(gsConnectFailed);
        break;
    }
    return true;
}

std::optional<scores::EncodedSubmission> SubmissionOnItsWay(Screens& p) {
    switch (p.GameState()) {
    case gsSending:
        if (auto s = p.OnlineClient.Submission()) return s;
        return p.PendingSubmission;
    case gsConnectFailed:
        return p.PendingSubmission;
    default:
        return std::nullopt;
    }
}
