#include "menus/notice.h"

#include "menus/screens.h"

namespace {
constexpr uint32_t kNoticeMs = 6000;
// Centred under the screens beside the main menu (x -7), below their panels and buttons,
// in view pixels from the middle of the view; large enough to read at a glance.
constexpr TVector2 kNoticeAt{-7 * 25, -10.45f * 25};
constexpr TVector2 kNoticeScale{0.65f, 0.65f};
// A dark rim round the letters, as round the pause caption: the city's lit windows behind
// the notice do not swallow it.
constexpr TVector2 kRim[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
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
    const Handle font = p.Assets.MainFont;
    iPrintColorSet(0.05f, 0.06f, 0.1f, 0.9f);
    for (const TVector2 d : kRim)
        iPrintCentered(n.text, {kNoticeAt.x + d.x, kNoticeAt.y + d.y}, kNoticeScale, 1.0f, font, 0);
    if (n.warning)
        iPrintColorSet(1, 0.35f, 0.3f, 1);
    else
        iPrintColorSet(0.75f, 0.95f, 0.75f, 1);
    iPrintCentered(n.text, kNoticeAt, kNoticeScale, 1.0f, font, 0);
    iPrintColorSet(1, 1, 1, 1);
}
