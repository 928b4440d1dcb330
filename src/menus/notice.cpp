#include "menus/notice.h"

#include "menus/menu_common.h"
#include "menus/screens.h"

namespace {
constexpr uint32_t kNoticeMs = 6000;
// Centred under the screens beside the main menu (x -7), below their panels and buttons,
// in view pixels from the middle of the view; large enough to read at a glance.
constexpr TVector2 kNoticeAt{-7 * 25, -10.45f * 25};
constexpr TVector2 kNoticeScale{0.65f, 0.65f};
} // namespace

void NoticeFor(Screens& p, const std::string& text) {
    // A tick of 0 would mean "until replaced".
    p.Notice = {text, false, (GetTickCount() + kNoticeMs) | 1u};
}

void WarnFor(Screens& p, const std::string& text) {
    NoticeFor(p, text);
    p.Notice.warning = true;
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
    // Over a dark rim, as the pause caption: the city's lit windows do not swallow it.
    const menus::PrintColour colour =
        n.warning ? menus::PrintColour{1, 0.35f, 0.3f} : menus::PrintColour{0.75f, 0.95f, 0.75f};
    menus::PrintCenteredOverRim(n.text, kNoticeAt, kNoticeScale, 1.0f, p.Assets.MainFont, colour,
                                2);
}
