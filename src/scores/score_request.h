// What the online client asks the score service and how it reads the answers: the two
// request addresses, the check reply's test and its check value, and the service address
// the player may give on the command line.
#pragma once

#include "core/game_number.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scores {

class PlayerKey;

// A submission as it goes in its request: the encoded text (`inf`) and, for a game of a
// player, the signed fields after it ("&pk=..&g=..&t=..&gs=..&d=..&sig=..",
// docs/players.md); the same submission sent again is taken by the service once.
struct EncodedSubmission {
    std::string inf;
    std::string signature;
    bool operator==(const EncodedSubmission&) const = default;
};

// The service's address without trailing slashes, or nothing (with the reason in
// `error`) when it is not an http: or https: address with a host.
std::optional<std::string> ParseServiceUrl(std::string_view url, std::string* error = nullptr);

std::string CheckRequestUrl(std::string_view service);
std::string SubmissionRequestUrl(std::string_view service, std::string_view encoded);
std::string SubmissionRequestUrl(std::string_view service, const EncodedSubmission& submission);
// Where the run recording of a result sent with check value `p` is posted.
std::string RunUploadUrl(std::string_view service, std::string_view p);
// The service's page of the game's world high scores.
std::string WorldPageUrl(std::string_view service);

// The check reply is accepted when it begins with "OK", exactly.
bool CheckReplyAccepted(std::string_view reply);
// The fifth '|'-separated field, counting the leading "OK" as the first; empty when the
// reply has fewer than five separators.
std::string CheckValue(std::string_view reply);

// Whether an encoded text is a submission as SubmissionText makes and the encoder writes it.
bool IsSubmission(std::string_view encoded);

// A daily game's day and the day's seed, which its submission carries and its player signs
// (docs/daily.md).
struct DailySeal {
    std::string day; // "YYYY-MM-DD"
    uint32_t seed = 0;
    bool operator==(const DailySeal&) const = default;
};

// The hexadecimal SHA-256 of a recording's bytes: D, the digest a signed submission names.
std::string RunDigest(std::span<const uint8_t> run);
// What the player signs: "korvanta submit 1\n" and the name, score, country, check value, D,
// G and T, one a line, as the submission's text holds them; a daily game's day and seed on
// two lines more.
std::string SubmissionSigningText(std::string_view name, long long score, std::string_view country,
                                  std::string_view p, std::string_view digest,
                                  const GameNumber& number,
                                  const std::optional<DailySeal>& daily = std::nullopt);
// The signed fields for the submission of that text, and a daily game's "&day=..&ds=.." after
// them.
std::string SignedFields(const PlayerKey& key, const GameNumber& number, std::string_view digest,
                         std::string_view signingText,
                         const std::optional<DailySeal>& daily = std::nullopt);
// Whether a text is signed fields as SignedFields writes them (the digits of each, in order).
bool IsSignedFields(std::string_view fields);

// A submission as data/sending.dat keeps it: the encoded text, then its signed fields (which
// begin with '&', a character the encoder never writes); nothing for anything else.
std::string KeptSubmissionText(const EncodedSubmission& submission);
std::optional<EncodedSubmission> ReadKeptSubmission(std::string_view text);

// What the service answered to a submission: "OK", with "|rank=N" after it when the result
// took a place within the service's first thousand, or "ERR|" and why it was refused.

struct SubmissionReply {
    bool accepted = false;
    int rank = 0;       // 0: not told
    std::string reason; // why a refused one was refused, as the service put it
};
SubmissionReply ReadSubmissionReply(std::string_view reply);
// Whether a refusal's reason is that the name belongs to another player.
bool NameTaken(std::string_view reason);

// The check state of the result of a recording of digest D: GET
// /cgi/version.pl?runstate&prg=Korvanta&d=D, answered "OK|STATE" (docs/players.md).
std::string RunStateUrl(std::string_view service, std::string_view digest);
// The state the reply names ("pending", "verified", "refused", "not checked", ...), or
// nothing for a reply that names none.
std::optional<std::string> ReadRunStateReply(std::string_view reply);

} // namespace scores
