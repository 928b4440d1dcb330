// Three korvanta-scores processes on one PostgreSQL database behind a real nginx with TLS,
// configured by packaging/korvanta-scores.nginx (a throw-away self-signed certificate, the
// ports the test chose). Players come from loopback addresses of their own through curl.
#include "game_runs.h"
#include "scores/codec.h"
#include "server_process.h"

#include <fstream>
#include <regex>

#ifndef KORVANTA_SOURCE_DIR
#error "KORVANTA_SOURCE_DIR names the source tree (packaging/)"
#endif

namespace {

using scoretest::ChildProcess;
using scoretest::ReadFile;
using scoretest::ServerProcess;

// Runs nginx on the packaged site file and plays the players in front of it. The constructor makes
// the certificate, fits the site file to this test, starts nginx and waits for an answer; after
// that Curl sends single requests and CheckAndSubmit joins two of them into a submission. The
// backends have to be listening first, since their ports are written into the configuration.
class NginxFront {
  public:
    NginxFront(const scoretest::TempFolder& folder, const std::vector<int>& backends)
        : folder_(folder) {
        // -nodes leaves the key without a passphrase, so nginx can load it with nobody there to
        // type one.
        ChildProcess certificate({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                  "-subj", "/CN=localhost", "-days", "1", "-keyout",
                                  folder.File("key.pem"), "-out", folder.File("cert.pem")},
                                 folder.File("openssl.log"));
        // Failures in here are EXPECTs because a constructor cannot return early through an
        // ASSERT; the test checks Ready() before it goes on.
        EXPECT_EQ(certificate.Wait(60), 0) << ReadFile(folder.File("openssl.log"));
        port_ = scoretest::FreePort();
        std::string site = ReadFile(KORVANTA_SOURCE_DIR "/packaging/korvanta-scores.nginx");
        EXPECT_FALSE(site.empty());
        // Changes the first occurrence only. A text that is not found fails the test, so an edit
        // to the packaged file cannot silently leave a real path or port in place.
        auto replace = [&](const std::string& from, const std::string& to) {
            auto at = site.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) site.replace(at, from.size(), to);
        };
        replace("listen 443 ssl http2;", "listen 127.0.0.1:" + std::to_string(port_) + " ssl;");
        replace("/etc/ssl/certs/korvanta-scores.pem", folder.File("cert.pem"));
        replace("/etc/ssl/private/korvanta-scores.key", folder.File("key.pem"));
        // The site file names ports 8642, 8643 and 8644, and each gives way to one backend's port,
        // so `backends` has to hold three.
        for (int i = 0; i < 3; ++i)
            replace("server 127.0.0.1:" + std::to_string(8642 + i) + ";",
                    "server 127.0.0.1:" + std::to_string(backends[i]) + ";");
        std::ofstream(folder.File("site.conf")) << site;
        // Put straight in front of file names below, so it has to end in a slash.
        std::string dir = folder.File("");
        // With "daemon off" nginx stays the child process itself, so the destructor's signal and
        // wait reach it. The pid file and temporary paths lie in the folder because the built-in
        // ones may not be writable for an ordinary user. Started as root, nginx would otherwise
        // hand its workers to an unprivileged account, which may have no access to the folder.
        std::ofstream(folder.File("nginx.conf"))
            << (getuid() == 0 ? "user root root;\n" : "") << "daemon off;\nworker_processes 1;\n"
            << "pid " << dir << "nginx.pid;\nerror_log " << dir << "error.log;\n"
            << "events { worker_connections 256; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << dir << "body;\n  proxy_temp_path " << dir
            << "proxy;\n  fastcgi_temp_path " << dir << "fastcgi;\n  uwsgi_temp_path " << dir
            << "uwsgi;\n  scgi_temp_path " << dir << "scgi;\n  include " << dir
            << "site.conf;\n}\n";
        nginx_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/sbin/nginx", "-c", folder.File("nginx.conf"), "-p", dir},
            folder.File("nginx.log"));
        // Until nginx listens, Curl returns status 0 and the loop goes on, for at least five
        // seconds in all (200 times 25 ms).
        for (int wait = 0; wait < 200 && !ready_; ++wait) {
            ready_ = Curl("127.0.0.1", "/health").first == 200;
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_TRUE(ready_) << ReadFile(folder.File("nginx.log"))
                            << ReadFile(folder.File("error.log"));
    }
    ~NginxFront() {
        if (nginx_) {
            // SIGQUIT is nginx's graceful stop: requests under way are finished first.
            nginx_->Signal(SIGQUIT);
            nginx_->Wait(10);
        }
    }
    bool Ready() const { return ready_; }

    // GET over TLS from a loopback address of the player's own: status and body.
    // With `upload`, the file is POSTed as a run recording.
    std::pair<int, std::string> Curl(const std::string& from, const std::string& target,
                                     const std::string& header = "",
                                     const std::string& upload = "") {
        // One output file serves every call, so calls have to follow one another and never
        // overlap.
        std::string out = folder_.File("curl.txt");
        std::vector<std::string> args = {"curl",        "-sk", "-m", "10",
                                         "--interface", from,  "-w", "\n%{http_code}"};
        if (!header.empty()) args.insert(args.end(), {"-H", header});
        if (!upload.empty())
            args.insert(args.end(), {"-H", "Content-Type: application/octet-stream",
                                     "--data-binary", "@" + upload});
        args.push_back("https://127.0.0.1:" + std::to_string(port_) + target);
        ChildProcess curl(args, out);
        // Without -f curl exits with 0 on an HTTP error too, so a 403 or 429 comes back with its
        // body. Status 0 means there was no answer at all, such as a refused connection or a
        // timeout.
        if (curl.Wait(20) != 0) return {0, ""};
        std::string text = ReadFile(out);
        // Split at the last newline, since a body may hold newlines of its own: "OK\n200" gives
        // 200 and "OK".
        auto last = text.rfind('\n');
        return {std::atoi(text.c_str() + last + 1), text.substr(0, last)};
    }
    // A check and a submission from `from`; the submission's status.
    int CheckAndSubmit(const std::string& from, const std::string& name,
                       const std::string& header = "") {
        auto check = Curl(from, "/cgi/version.pl?version&prg=Korvanta", header);
        // A refused check returns its own status, so the caller sees a 429 whichever of the two
        // requests met the limit.
        if (check.first != 200) return check.first;
        std::string p = scoretest::CheckValueOf(check.second);
        return Curl(from,
                    "/cgi/version.pl?hs&prg=Korvanta&inf=" +
                        scores::EncodeText(scores::SubmissionText(name, 100, p, "")),
                    header)
            .first;
    }

  private:
    // Held by reference: the folder has to outlive this object.
    const scoretest::TempFolder& folder_;
    int port_ = 0;
    bool ready_ = false;
    std::unique_ptr<ChildProcess> nginx_;
};

TEST(BehindNginx, ThreeProcessesLimitEachPlayerAsOne) {
    KORVANTA_NEED(std::filesystem::exists("/usr/sbin/nginx"), "nginx (/usr/sbin/nginx)");
    KORVANTA_NEED_POSTGRES();
    std::string url = scoretest::EmptyPostgres();
    ASSERT_FALSE(url.empty());
    scoretest::TempFolder folder;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> options = scoretest::VerifierOptions();
        // The /32 takes in the address nginx connects from and not the whole loopback range,
        // because the players here have loopback addresses too.
        options.insert(options.end(), {"--trusted-proxy", "127.0.0.1/32", "--workers", "2"});
        servers.push_back(std::make_unique<ServerProcess>(
            url, options, folder.File("server" + std::to_string(i) + ".log")));
        ASSERT_TRUE(servers.back()->Ready());
        ports.push_back(servers.back()->Port());
    }
    // Declared after the folder and the servers, so it is destroyed first: nginx stops while its
    // backends and files are still there.
    NginxFront nginx(folder, ports);
    ASSERT_TRUE(nginx.Ready());

    // Twelve players, one result each: none of them is limited by the others.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(nginx.CheckAndSubmit("127.3.0." + std::to_string(i), "Player"), 200) << i;

    // One player sends twelve, half of them claiming another address: the three processes
    // together let ten through, as one process would.
    int accepted = 0, limited = 0;
    for (int i = 0; i < 12; ++i) {
        // The odd six of the twelve carry the forged header. Were it believed, each address would
        // count six, below the limit of ten, and all twelve would pass.
        int status = nginx.CheckAndSubmit("127.3.1.1", "Greedy",
                                          i % 2 ? "X-Forwarded-For: 198.51.100.4" : "");
        // Any other status, such as 0 for a failed curl, counts in neither sum, so the expected 10
        // and 2 also show that all twelve were answered.
        accepted += status == 200;
        limited += status == 429;
    }
    EXPECT_EQ(accepted, 10);
    EXPECT_EQ(limited, 2);

    // Every process served the player and logged its own address, never nginx's or the forged.
    for (auto& server : servers) {
        server->Fetch("/health");
        std::string log = server->Log();
        // Holds for each process, so the ten accepted submissions have to be spread over all
        // three; one process counting alone would not prove a shared limit.
        EXPECT_NE(log.find(" 127.3.1.1 GET /cgi/version.pl?hs 200 "), std::string::npos) << log;
        EXPECT_EQ(log.find("198.51.100.4"), std::string::npos) << log;
        EXPECT_NE(log.find(" 127.3.0."), std::string::npos) << log;
    }
    // The operator's counters are not for the world.
    EXPECT_EQ(nginx.Curl("127.3.0.1", "/metrics").first, 403);

    // A run recording goes through the front (which takes bodies up to the service's cap)
    // to whichever process, is verified, and comes back from the link on the page.
    const scoretest::TestPlayer player("Watched");
    // The test issues the ticket itself with the shared signing key. The game played and the
    // signed submission below are both made for this one ticket.
    const auto ticket = scoretest::IssuedBy(
        scoreserver::SigningKey::LoadOrCreate(scoretest::SharedSigningKey()), player, 1'000'001);
    const scoretest::GameRun game = scoretest::PlayedGameOf(player, ticket);
    // The temporary stream closes at the end of the statement, so the file is complete before curl
    // reads it.
    std::ofstream(folder.File("run.krun"), std::ios::binary) << game.recording;
    auto check = nginx.Curl("127.3.2.1", "/cgi/version.pl?version&prg=Korvanta");
    std::string p = scoretest::CheckValueOf(check.second);
    ASSERT_EQ(nginx
                  .Curl("127.3.2.1",
                        player.Sign(ticket, "Watched", game.score, p, "", game.recording).Target())
                  .first,
              200);
    // Sent after the submission and with the same check value, which ties the recording to the
    // result just stored.
    auto uploaded = nginx.Curl("127.3.2.1", "/cgi/version.pl?run&prg=Korvanta&p=" + p, "",
                               folder.File("run.krun"));
    EXPECT_EQ(uploaded, (std::pair<int, std::string>{200, "OK"}));
    // 204,800 bytes under a check value that was never issued. The service's own 403 shows the
    // body got past nginx, which would refuse one too large with 413.
    std::string big(200 * 1024, 'x');
    std::ofstream(folder.File("big.krun"), std::ios::binary) << big;
    EXPECT_EQ(nginx.Curl("127.3.2.2", "/cgi/version.pl?run&prg=Korvanta&p=" + std::string(32, 'a'),
                         "", folder.File("big.krun")),
              (std::pair<int, std::string>{403, "ERR|unknown check value"}))
        << "a recording near the cap reaches the service";
    std::string json;
    // Verification runs after the upload has been answered, so the page is asked again until the
    // link appears, with at least ten seconds of pauses (100 times 100 ms).
    for (int wait = 0; wait < 100 && json.find("\"run\":\"/runs/") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        json =
            nginx.Curl("127.3.2.1", "/cgi/version.pl?prg=Korvanta&show&type=0&format=json").second;
    }
    auto link = json.find("\"run\":\"/runs/");
    ASSERT_NE(link, std::string::npos) << json;
    // The 7 skips the key, colon and opening quote, so the target starts at "/runs/". With the
    // match at 10 and the closing quote at 27, it is the 10 characters from 17 on.
    auto download =
        nginx.Curl("127.3.2.1", json.substr(link + 7, json.find('"', link + 7) - link - 7));
    EXPECT_EQ(download.first, 200);
    EXPECT_EQ(download.second, game.recording);
}

} // namespace
