// Writes the first inputs of the fuzzers on the score service's wire, each made by the real
// service and the game's own request builders: the requests a client sends (server_query)
// and the replies the service gives (client_reply). Usage: fuzz_server_seeds OUT_DIR
#include "digest.h"
#include "query.h"
#include "service.h"
#include "signing_key.h"
#include "sqlite_storage.h"

#include "scores/codec.h"
#include "scores/score_request.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& out, const std::string& target, const std::string& name,
         const std::string& bytes) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary) << bytes;
}

// The query of a request address, parsed the way the server's HTTP layer does.
scoreserver::Query QueryOf(const std::string& target) {
    return scoreserver::ParseTarget(target).query;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path folder =
        fs::temp_directory_path() / ("korvanta_server_seeds_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        auto storage = scoreserver::OpenSqliteStorage((folder / "scores.db").string(), {});
        scoreserver::ServiceSettings settings;
        settings.clock = [] { return std::int64_t{1'700'000'000}; };
        // The fuzzer's own service key, so that a number issued here is its own there too.
        settings.signingKey = std::make_shared<const scoreserver::SigningKey>(
            scoreserver::SigningKey::FromSeed(std::string(32, 'k')));
        scoreserver::ScoreService service(*storage, settings);
        const scoreserver::IpAddress client = *scoreserver::ParseIp("127.0.0.1");

        const std::string check = scores::CheckRequestUrl("");
        Put(out, "server_query", "check", check);
        const scoreserver::Reply checked = service.Handle(QueryOf(check), client);
        Put(out, "client_reply", "check", checked.body);

        const std::string text =
            scores::SubmissionText("Ann", 4200, scores::CheckValue(checked.body), "Peru");
        const std::string submit = scores::SubmissionRequestUrl("", scores::EncodeText(text));
        Put(out, "server_query", "submit", submit);
        Put(out, "client_reply", "stored", service.Handle(QueryOf(submit), client).body);
        Put(out, "client_reply", "resent", service.Handle(QueryOf(submit), client).body);
        const std::string other = scores::SubmissionRequestUrl(
            "", scores::EncodeText(
                    scores::SubmissionText("Ann", 9999, scores::CheckValue(checked.body), "Peru")));
        Put(out, "client_reply", "spent", service.Handle(QueryOf(other), client).body);
        Put(out, "server_query", "upload",
            "/cgi/version.pl?run&prg=Korvanta&p=" + scores::CheckValue(checked.body));

        // A player's game: its number, and its result signed (docs/players.md).
        const auto player = scoreserver::SigningKey::FromSeed(std::string(32, 'p'));
        const std::string pk = scoreserver::Hex(player.PublicKey());
        const std::string game = "/cgi/version.pl?game&prg=Korvanta&pk=" + pk;
        Put(out, "server_query", "game", game);
        const std::string numbered = service.Handle(QueryOf(game), client).body;
        Put(out, "client_reply", "game", numbered);
        Put(out, "server_query", "servicekey", "/cgi/version.pl?servicekey&prg=Korvanta");
        auto field = [&](int n) {
            std::string rest = numbered;
            for (int i = 0; i < n; ++i) rest = rest.substr(rest.find('|') + 1);
            return rest.substr(0, rest.find('|'));
        };
        const std::string p = scores::CheckValue(service.Handle(QueryOf(check), client).body);
        const std::string digest = scoreserver::Sha256Hex("a recording");
        const std::string signature = scoreserver::Hex(player.Sign(scoreserver::SubmissionMessage(
            {"Ann", "4200", "Peru", p, digest, std::stoull(field(1)), std::stoull(field(2))})));
        const std::string signed_ =
            scores::SubmissionRequestUrl(
                "", scores::EncodeText(scores::SubmissionText("Ann", 4200, p, "Peru"))) +
            "&pk=" + pk + "&g=" + field(1) + "&t=" + field(2) + "&gs=" + field(3) + "&d=" + digest +
            "&sig=" + signature;
        Put(out, "server_query", "signed", signed_);
        Put(out, "client_reply", "signed", service.Handle(QueryOf(signed_), client).body);
        Put(out, "server_query", "player",
            "/cgi/version.pl?prg=Korvanta&show&type=0&format=json&player=" + pk);
        Put(out, "server_query", "recording", "/runs/1.krun");

        const std::string page = "/cgi/version.pl?show&prg=Korvanta&period=week&country=Peru";
        Put(out, "server_query", "page", page);
        Put(out, "server_query", "json", "/cgi/version.pl?show&prg=Korvanta&format=json");
    }
    fs::remove_all(folder);

    // What korvanta-verify prints, as the verdict fuzzer takes it: its exit status and the
    // stored score (a byte each; the score's high bit for a result of a player's game 7
    // issued at 100, key "ab", signature "cd", sent at 200), then its line.
    const struct {
        const char* name;
        char code;
        const char* line;
        char stored = '\x32';
    } verdicts[] = {
        {"player", 0,
         "{\"verdict\":\"verified\",\"claimed_score\":50,\"score\":50,\"level\":1,"
         "\"frames\":2041,\"version\":\"0.1.0\",\"origin\":\"issued\",\"pk\":\"ab\",\"game\":7,"
         "\"issued\":100,\"game_signature\":\"cd\",\"played_ms\":30615}\n",
         '\xb2'},
        {"verified", 0,
         "{\"verdict\":\"verified\",\"claimed_score\":50,\"score\":50,\"level\":1,"
         "\"frames\":2041,\"version\":\"0.1.0\"}\n"},
        {"diverged", 1,
         "{\"verdict\":\"diverged at frame 812\",\"claimed_score\":50,\"score\":0,"
         "\"level\":1,\"frames\":812,\"version\":\"0.1.0\"}\n"},
        {"invalid", 1, "{\"verdict\":\"invalid: not a run recording\",\"version\":\"\"}\n"},
        {"other_version", 1, "{\"verdict\":\"other version\",\"version\":\"9.0.0\"}\n"},
    };
    for (const auto& verdict : verdicts)
        Put(out, "server_verdict", verdict.name,
            std::string(1, verdict.code) + std::string(1, verdict.stored) + verdict.line);
    return 0;
}
