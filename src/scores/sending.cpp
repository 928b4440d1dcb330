#include "scores/sending.h"

#include "core/program.h"

bool StartSending(Program& p, std::string_view name) {
    return p.OnlineClient.Start({std::string(name), p.Game.GetScore(), p.Settings.CountryText()});
}

bool CarryOutSendOutcome(Program& p) {
    const auto outcome = p.OnlineClient.TakeOutcome();
    // A run reports only to the dialog that is waiting for it.
    if (!outcome || p.GameState() != gsSending) return false;
    if (*outcome == scores::SendOutcome::ConnectFailed)
        ChangeState(p, gsConnectFailed);
    else
        p.ExitMenuObj.CloseFinishedGame(); // no music here, unlike the dialog's No
    return true;
}
