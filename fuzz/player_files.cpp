// The readers of the player's files and of the service's answers about games
// (docs/players.md): the key, the game number kept, a recording kept for the service, the
// submission kept across a restart, a game number's reply and a run's check state. The
// first byte picks the reader. Whatever the bytes, what a reader takes it writes back as
// it found it, and it takes nothing a writer would not write.
#include "core/hex.h"
#include "scores/game_numbers.h"
#include "scores/kept_upload.h"
#include "scores/player_key.h"
#include "scores/score_request.h"

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

void Same(bool same) {
    if (!same) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> in(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(in.data()), in.size());
    switch (data[0] % 6) {
    case 0:
        if (const auto key = scores::PlayerKey::Decode(in)) {
            const auto bytes = key->Encode();
            Same(std::equal(bytes.begin(), bytes.end(), in.begin(), in.end()));
        }
        break;
    case 1:
        if (const auto kept = scores::DecodeKeptNumber(in)) {
            const auto bytes = scores::EncodeKeptNumber(*kept);
            Same(std::equal(bytes.begin(), bytes.end(), in.begin(), in.end()));
        }
        break;
    case 2:
        if (const auto upload = scores::DecodeKeptUpload(in, 256 * 1024)) {
            const auto bytes = scores::EncodeKeptUpload(*upload);
            Same(std::equal(bytes.begin(), bytes.end(), in.begin(), in.end()));
        }
        break;
    case 3:
        if (const auto kept = scores::ReadKeptSubmission(text)) {
            Same(scores::KeptSubmissionText(*kept) == text);
            Same(scores::IsSubmission(kept->inf));
        }
        break;
    case 4:
        if (const auto number = scores::ReadGameNumberReply(text))
            Same(scores::ReadGameNumberReply("OK|" + std::to_string(number->number) + "|" +
                                             std::to_string(number->issued) + "|" +
                                             HexOf(number->service)) == number);
        break;
    case 5:
        if (const auto state = scores::ReadRunStateReply(text))
            Same(text.starts_with("OK|" + *state) && state->size() <= 20);
        break;
    }
    return 0;
}
