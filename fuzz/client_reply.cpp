// The online client's reading of the check reply: whatever the service (or anything posing
// as it) answers, the check value it takes travels through the submission text and the
// codec and comes back out of the server's decoder unchanged.
#include "scores/codec.h"
#include "scores/score_request.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (!scores::CheckReplyAccepted(reply)) return 0;
    const std::string p = scores::CheckValue(reply);
    if (p.find('|') != std::string::npos || p.size() > reply.size()) std::abort();
    const std::string text = scores::SubmissionText("Ann", 4200, p, "Peru");
    const auto decoded = scores::DecodeText(scores::EncodeText(text));
    if (!decoded || *decoded != text) std::abort();
    const auto fields = scores::ParseSubmissionText(*decoded);
    if (!fields || fields->p != p || fields->name != "Ann" || fields->score != "4200" ||
        fields->country != "Peru")
        std::abort();
    return 0;
}
