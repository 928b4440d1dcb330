// The readers of what the world view and the daily run take from the score service
// (docs/daily.md) and keep: a board's JSON, a daily game's reply and the daily game kept.
// The first byte picks the reader. Whatever the bytes, a board keeps at most its rows, each
// with printable short texts and a run only at a path of the service's recordings; a reply
// read writes back as it came; a kept daily game writes back byte for byte.
#include "scores/world_board.h"
#include "core/hex.h"
#include "scores/game_numbers.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

void Holds(bool holds) {
    if (!holds) std::abort();
}

bool Printable(const std::string& text) {
    return text.size() <= scores::kBoardTextMost &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> in(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(in.data()), in.size());
    switch (data[0] % 3) {
    case 0:
        if (const auto rows = scores::ReadBoard(text)) {
            Holds(rows->size() <= scores::kBoardRows);
            for (const auto& row : *rows)
                Holds(Printable(row.name) && Printable(row.country) &&
                      (row.run.empty() || scores::IsRunPath(row.run)));
        }
        break;
    case 1:
        if (const auto d = scores::ReadDailyGameReply(text))
            Holds(scores::ReadDailyGameReply("OK|" + d->day + "|" + std::to_string(d->seed) + "|" +
                                             std::to_string(d->number.number) + "|" +
                                             std::to_string(d->number.issued) + "|" +
                                             HexOf(d->number.service) + "|" +
                                             (d->ranked ? "ranked" : "practice")) == d);
        break;
    case 2:
        if (const auto kept = scores::DecodeKeptDaily(in)) {
            const auto bytes = scores::EncodeKeptDaily(*kept);
            Holds(std::equal(bytes.begin(), bytes.end(), in.begin(), in.end()));
        }
        break;
    }
    return 0;
}
