#include "menus/sending.h"

#include "menus/screens.h"

bool StartSending(Screens& p) {
    const std::string name = p.RecordInputMenuObj.NameText();
    return p.OnlineClient.Start({name, p.Game.GetScore(), p.Settings.CountryText()});
}

bool CarryOutSendOutcome(Screens& p) {
    const auto outcome = p.OnlineClient.TakeOutcome();
    // A run reports only to the dialog that is waiting for it.
    if (!outcome || p.GameState() != gsSending) return false;
    iPrintsHide();
    p.ChangeState(*outcome == scores::SendOutcome::ConnectFailed ? gsConnectFailed : gsMainMenu);
    return true;
}
