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
// The service's page of the game's world high scores.
std::string WorldPageUrl(std::string_view service);

// The check reply is accepted when it begins with "OK", exactly.
bool CheckReplyAccepted(std::string_view reply);
// The fifth '|'-separated field, counting the leading "OK" as the first; empty when the
// reply has fewer than five separators.
std::string CheckValue(std::string_view reply);

} // namespace scores
