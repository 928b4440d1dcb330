#include "menus/sending.h"

#include "menus/notice.h"
#include "menus/screens.h"

#include <iostream>
#include <utility>

bool StartSending(Screens& p) {
    const std::string name = p.RecordInputMenuObj.NameText();
    // A submission that a restart broke off goes again as it was: the service takes it once.
    auto known = std::exchange(p.PendingSubmission, std::nullopt);
    return p.OnlineClient.Start({name, p.Game.GetScore(), p.Settings.CountryText()},
                                std::move(known));
}

bool CarryOutSendOutcome(Screens& p) {
    const auto result = p.OnlineClient.TakeOutcome();
    // A run reports only to the dialog that is waiting for it.
    if (!result || p.GameState() != gsSending) return false;
    iPrintsHide();
    p.SendRefused = result->outcome == scores::SendOutcome::Refused;
    switch (result->outcome) {
    case scores::SendOutcome::Sent:
        NoticeFor(p, result->rank > 0 ? "Result sent: world rank " + std::to_string(result->rank)
                                      : std::string("Result sent"));
        p.ChangeState(gsMainMenu);
        break;
    case scores::SendOutcome::Refused:
        std::cerr << "korvanta: the score service refused the result: " << result->reason << "\n";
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
