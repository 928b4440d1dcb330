// What the online client asks the score service and how it reads the answers: the two
// request addresses, the check reply's test and its check value, and the service address
// the player may give on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scores {

// The service's address without trailing slashes, or nothing (with the reason in
// `error`) when it is not an http: or https: address with a host.
std::optional<std::string> ParseServiceUrl(std::string_view url, std::string* error = nullptr);

std::string CheckRequestUrl(std::string_view service);
std::string SubmissionRequestUrl(std::string_view service, std::string_view encoded);
// Where the run recording of a result sent with check value `p` is posted.
std::string RunUploadUrl(std::string_view service, std::string_view p);
// The service's page of the game's world high scores.
std::string WorldPageUrl(std::string_view service);

// The check reply is accepted when it begins with "OK", exactly.
bool CheckReplyAccepted(std::string_view reply);
// The fifth '|'-separated field, counting the leading "OK" as the first; empty when the
// reply has fewer than five separators.
std::string CheckValue(std::string_view reply);

// What the service answered to a submission: "OK", with "|rank=N" after it when the result
// took a place within the service's first thousand, or "ERR|" and why it was refused.
// Whether an encoded text is a submission as SubmissionText makes and the encoder writes it.
bool IsSubmission(std::string_view encoded);

struct SubmissionReply {
    bool accepted = false;
    int rank = 0;       // 0: not told
    std::string reason; // why a refused one was refused, as the service put it
};
SubmissionReply ReadSubmissionReply(std::string_view reply);

} // namespace scores
