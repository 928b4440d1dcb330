// The submission decoder the server runs on the encoded text a client sends: what decodes
// encodes back to the same characters, and a text that parses is exactly the text the
// client's builder makes from its fields. The input is also parsed as a plain text, so the
// parser meets bytes the decoder would never hand it.
#include "scores/codec.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckParsed(std::string_view text) {
    const auto fields = scores::ParseSubmissionText(text);
    if (!fields) return;
    // Only a score written the way the builder writes it can be rebuilt byte for byte.
    long long score = 0;
    try {
        score = std::stoll(fields->score);
    } catch (const std::exception&) {
        return;
    }
    if (std::to_string(score) != fields->score ||
        fields->key != std::string(1, scores::ScoreKeyChar))
        return;
    if (scores::SubmissionText(fields->name, score, fields->p, fields->country) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto text = scores::DecodeText(input)) {
        if (scores::EncodeText(*text) != input) std::abort();
        CheckParsed(*text);
    }
    CheckParsed(input);
    return 0;
}
