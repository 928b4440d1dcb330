#include "menus/name_taken.h"

#include "menus/screens.h"
#include "menus/table_ops.h"
#include "menus/text_field.h"

namespace {

constexpr size_t kReasonWidth = 40; // characters a line of the reason holds in the frame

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
    // After a restart the service's words are gone; what they said is not.
    const auto why =
        Lines(p.NameRefusal.empty() ? "That name belongs to another player" : p.NameRefusal);
    p.RecordInputMenuObj.DrawRenaming(why);
}

void SendUnderNewName(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    EndField({form.NameLength, form.NameLine});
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
