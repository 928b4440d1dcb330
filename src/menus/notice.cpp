#include "menus/notice.h"

#include "menus/screens.h"

namespace {
constexpr uint32_t kNoticeMs = 6000;
} // namespace

void NoticeFor(Screens& p, const std::string& text) {
    // A tick of 0 would mean "until replaced".
    p.Notice = {text, false, (GetTickCount() + kNoticeMs) | 1u};
}

void WarnUntilReplaced(Screens& p, const std::string& text) {
    p.Notice = {text, true, 0};
}

void PrintNotice(Screens& p) {
    auto& n = p.Notice;
    if (n.text.empty()) return;
    if (n.until != 0 && static_cast<int32_t>(GetTickCount() - n.until) > 0) {
        n = {};
        return;
    }
    if (n.warning)
        iPrintColorSet(1, 0.25f, 0.25f, 1);
    else
        iPrintColorSet(0.75f, 0.95f, 0.75f, 1);
    iPrint(n.text, {-15, -10.8f}, {0.4f, 0.4f}, 0.1f, p.Assets.MainFont);
    iPrintColorSet(1, 1, 1, 1);
}
