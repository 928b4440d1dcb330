// Players as the game is one (docs/players.md): a key pair, the game numbers the service
// issues to it, and the submissions it signs, each naming its recording by its digest.
#pragma once

#include "digest.h"
#include "scores/codec.h"
#include "signing_key.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scoretest {

// A game number as the service issued it (or an offline game drew it).
struct GameTicket {
    std::int64_t game = 0;
    std::int64_t issued = 0;
    std::string signature; // the service's, 128 hexadecimal digits; zeros offline
};

// A daily game as the service gave it (docs/daily.md): its day, the day's seed, the number
// and whether it is the key's ranked attempt or practice.
struct DailyTicket {
    std::string day;
    std::uint32_t seed = 0;
    GameTicket game;
    std::string attempt;
};

// The submission's fields as the game fills them in; any of them may be changed afterwards
// to send what no honest game sends. A daily game's has its day and seed.
struct SignedSubmission {
    std::string name, score, country, p, digest, game, issued;
    std::string pk, gameSignature, signature;
    std::string day{}, dailySeed{};

    // The request's target.
    std::string Target() const {
        std::string text = scores::SubmissionText(name, std::stoll(score), p, country);
        std::string target = "/cgi/version.pl?hs&prg=Korvanta&inf=" + scores::EncodeText(text) +
                             "&pk=" + pk + "&g=" + game + "&t=" + issued + "&gs=" + gameSignature +
                             "&d=" + digest + "&sig=" + signature;
        if (!day.empty()) target += "&day=" + day + "&ds=" + dailySeed;
        return target;
    }
};

class TestPlayer {
  public:
    TestPlayer() = default;
    // The same player in every run of the tests (whose games are then played once).
    explicit TestPlayer(const std::string& seed)
        : key_(scoreserver::SigningKey::FromSeed(Padded(seed))) {}
    static std::string Padded(std::string seed) {
        seed.resize(32, '.');
        return seed;
    }

    std::string Pk() const { return scoreserver::Hex(key_.PublicKey()); }
    const std::string& PublicKey() const { return key_.PublicKey(); }
    std::string GameTarget() const { return "/cgi/version.pl?game&prg=Korvanta&pk=" + Pk(); }
    std::string DailyTarget() const { return "/cgi/version.pl?daily&prg=Korvanta&pk=" + Pk(); }

    // The number in a reply "OK|G|T|S"; nullopt for any other.
    static std::optional<GameTicket> TicketOf(const std::string& reply) {
        if (!reply.starts_with("OK|")) return std::nullopt;
        auto first = reply.find('|', 3), second = reply.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) return std::nullopt;
        return GameTicket{std::stoll(reply.substr(3, first - 3)),
                          std::stoll(reply.substr(first + 1, second - first - 1)),
                          reply.substr(second + 1)};
    }
    // The daily game in a reply "OK|DAY|SEED|G|T|S|ATTEMPT"; nullopt for any other.
    static std::optional<DailyTicket> DailyOf(const std::string& reply) {
        std::vector<std::string> fields;
        for (size_t at = 0; at <= reply.size();) {
            size_t bar = std::min(reply.find('|', at), reply.size());
            fields.push_back(reply.substr(at, bar - at));
            at = bar + 1;
        }
        if (fields.size() != 7 || fields[0] != "OK") return std::nullopt;
        return DailyTicket{fields[1], static_cast<std::uint32_t>(std::stoul(fields[2])),
                           GameTicket{std::stoll(fields[3]), std::stoll(fields[4]), fields[5]},
                           fields[6]};
    }
    // A game the game drew itself, with no service to ask.
    static GameTicket Offline(std::int64_t game, std::int64_t at) {
        return {game, at, std::string(128, '0')};
    }

    // A result of this player's game, signed as the game signs it.
    SignedSubmission Sign(const GameTicket& ticket, const std::string& name, long long score,
                          const std::string& p, const std::string& country,
                          const std::string& recording) const {
        SignedSubmission s{name,
                           std::to_string(score),
                           country,
                           p,
                           scoreserver::Sha256Hex(recording),
                           std::to_string(ticket.game),
                           std::to_string(ticket.issued),
                           Pk(),
                           ticket.signature,
                           ""};
        s.signature = SignatureOf(s);
        return s;
    }
    // A result of this player's daily game, signed as the game signs it.
    SignedSubmission SignDaily(const DailyTicket& ticket, const std::string& name, long long score,
                               const std::string& p, const std::string& country,
                               const std::string& recording) const {
        SignedSubmission s = Sign(ticket.game, name, score, p, country, recording);
        s.day = ticket.day;
        s.dailySeed = std::to_string(ticket.seed);
        s.signature = SignatureOf(s);
        return s;
    }
    std::string SignatureOf(const SignedSubmission& s) const {
        const scoreserver::SubmissionProof proof{
            s.name, s.score, s.country, s.p, s.digest, std::stoull(s.game), std::stoull(s.issued)};
        return scoreserver::Hex(key_.Sign(
            s.day.empty()
                ? scoreserver::SubmissionMessage(proof)
                : scoreserver::DailySubmissionMessage(
                      proof, s.day, static_cast<std::uint32_t>(std::stoul(s.dailySeed)))));
    }

  private:
    scoreserver::SigningKey key_ = scoreserver::SigningKey::Generate();
};

// Number `game` as the service of `key` issues it to `player` at `issued`: for a real
// process, whose clock is the system's, a number it issued before the game was played (and
// before the test ran; the service's own numbers start at 1).
inline GameTicket IssuedBy(const scoreserver::SigningKey& key, const TestPlayer& player,
                           std::int64_t game, std::int64_t issued = 1'700'000'000) {
    return {game, issued,
            scoreserver::Hex(key.Sign(
                scoreserver::GameNumberMessage(player.PublicKey(), static_cast<std::uint64_t>(game),
                                               static_cast<std::uint64_t>(issued))))};
}

} // namespace scoretest
