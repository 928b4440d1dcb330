#include "menus/name_taken.h"

#include "menus/menu_common.h"
#include "menus/screens.h"
#include "menus/table_ops.h"

namespace {

constexpr float kTextX = -5.5f;
constexpr size_t kReasonWidth = 56; // characters a line of the reason holds in the frame

// The reason in lines that fit the frame, broken between words.
std::vector<std::string> Lines(const std::string& reason) {
    std::vector<std::string> lines{""};
    size_t at = 0;
    while (at < reason.size()) {
        const size_t end = std::min(reason.find(' ', at), reason.size());
        const std::string word = reason.substr(at, end - at);
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > kReasonWidth)
            lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        at = end + 1;
    }
    if (lines.size() > 3) lines.resize(3);
    return lines;
}

} // namespace

void ShowNameTaken(Screens& p, std::string reason) {
    p.NameRefusal = std::move(reason);
    if (!p.NameRefusal.empty())
        p.NameRefusal[0] = static_cast<char>(std::toupper(p.NameRefusal[0]));
    p.RecordInputMenuObj.Selection = eiName;
    p.ChangeState(gsNameTaken);
}

void DrawNameTaken(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    const Handle font = p.Assets.MainFont;
    const TVector2 small{0.3f, 0.3f}, big{0.5f, 0.5f};
    iPrintsHide();
    iPrintColorSet(1, 0.25f, 0.25f, 1);
    float y = 5.2f;
    // After a restart the service's words are gone; what they said is not.
    for (const std::string& line :
         Lines(p.NameRefusal.empty() ? "That name belongs to another player" : p.NameRefusal)) {
        iPrint(line, {kTextX, y}, small, 0.1f, font);
        y -= 1;
    }
    menus::PrintGrey();
    iPrint("Please enter another name:", {kTextX, 1.2f}, small, 0.1f, font);
    const TVector2 at{kTextX, 0.2f};
    if (form.Selection == eiName) {
        iPrint("____________________", at, small, 0.1f, font);
        const long double now = iSystemTimer();
        if (now - form.LastBlink > form.BlinkInterval) {
            form.LastBlink = now;
            form.CaretOn = form.CaretOn ? 0 : 1;
        }
        menus::PrintWhite();
        form.Caret.Place(form.CaretOn != 0, form.NameText(), at, small, font);
    } else {
        form.Caret.Hide();
        menus::PrintGrey();
    }
    iPrint(form.NameText(), at, small, 0.1f, font);
    form.Selection == eiOk ? menus::PrintWhite() : menus::PrintGrey();
    iPrint("SEND", {kTextX, -5.3f}, big, 0.1f, font);
    form.Selection == eiCancel ? menus::PrintWhite() : menus::PrintGrey();
    iPrint("CANCEL", {kTextX, -6.8f}, big, 0.1f, font);
    menus::PrintWhite();
}

void SendUnderNewName(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    if (form.NameLength == 0) return;
    form.Caret.Hide();
    RenameStoredResult(p, form.NameText());
    p.NameRefusal.clear();
    iPrintsHide();
    p.ChangeState(gsSending);
}

void GiveUpSending(Screens& p) {
    p.RecordInputMenuObj.Caret.Hide();
    p.NameRefusal.clear();
    iPrintsHide();
    p.ChangeState(gsHighScores);
}
