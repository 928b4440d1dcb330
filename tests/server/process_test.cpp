// The korvanta-scores program itself: its command line, serving, and a clean stop on
// SIGTERM that keeps every stored result.
#include "child_process.h"
#include "scores/codec.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

namespace {

using scoretest::ChildProcess;
using scoretest::ReadFile;

// Gives each test a fresh folder under /tmp for the database and for the files that take the
// output of the programs it starts. A test waits for a program to exit before it reads the whole
// output, and the destructor removes the folder with everything in it.
class ProgramTest : public testing::Test {
  protected:
    ProgramTest() {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvanta-program-XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~ProgramTest() override { std::filesystem::remove_all(folder); }
    std::string File(const char* name) const { return (folder / name).string(); }

    // Waits until the program answers a check on `port`.
    static bool Answers(int port) {
        // A refused connection gives an empty reply and not an exception, so a program still
        // starting just costs another attempt. The pauses alone add up to five seconds (250 times
        // 20 ms).
        for (int attempt = 0; attempt < 250; ++attempt) {
            httplib::Client client("127.0.0.1", port);
            auto reply = client.Get("/cgi/version.pl?version&prg=Korvanta");
            if (reply && reply->status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::filesystem::path folder;
};

TEST_F(ProgramTest, HelpAndBadArguments) {
    ChildProcess help({KORVANTA_SCORES_PATH, "--help"}, File("help.txt"));
    EXPECT_EQ(help.Wait(10), 0);
    EXPECT_NE(ReadFile(File("help.txt")).find("--score-service"), std::string::npos);
    for (const char* bad : {"--listen", "--workers"}) {
        // The URL stands where the option's value belongs and suits neither option. It carries a
        // password, so the message has to name the option without repeating the value.
        ChildProcess run({KORVANTA_SCORES_PATH, bad, "postgresql://u:secret@x/db"},
                         File("bad.txt"));
        EXPECT_EQ(run.Wait(10), 2) << bad;
        std::string output = ReadFile(File("bad.txt"));
        EXPECT_NE(output.find(bad), std::string::npos) << output;
        EXPECT_EQ(output.find("secret"), std::string::npos) << output;
    }
    // The verifier is never looked up in the working folder or PATH, and one that is not
    // there stops the server at start with the way out named.
    ChildProcess relative({KORVANTA_SCORES_PATH, "--verifier", "korvanta-verify"},
                          File("relative.txt"));
    EXPECT_EQ(relative.Wait(10), 2);
    EXPECT_NE(ReadFile(File("relative.txt")).find("bad value for --verifier"), std::string::npos);
    ChildProcess missing({KORVANTA_SCORES_PATH, "--listen", "127.0.0.1:1", "--db",
                          File("scores.sqlite"), "--verifier", "/nonexistent/korvanta-verify"},
                         File("missing.txt"));
    // Status 1, where the bad values above give 2: these arguments can be read, and it is the
    // start that fails.
    EXPECT_EQ(missing.Wait(10), 1);
    std::string said = ReadFile(File("missing.txt"));
    EXPECT_NE(said.find("no verifier at /nonexistent/korvanta-verify (give --verifier PATH, or "
                        "--verify-workers 0"),
              std::string::npos)
        << said;
    // A process that only verifies, with no worker to do it, is refused as bad arguments.
    ChildProcess idle({KORVANTA_SCORES_PATH, "--verify-only", "--verify-workers", "0"},
                      File("idle.txt"));
    EXPECT_EQ(idle.Wait(10), 2);
}

TEST_F(ProgramTest, ServesStopsCleanlyOnSigtermAndKeepsTheResults) {
    // The port is chosen here because both runs share the same arguments: the second has to find
    // the first one's database and listen where it did.
    int port = scoretest::FreePort();
    std::string listen = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {KORVANTA_SCORES_PATH, "--listen", listen, "--db",
                                     File("scores.sqlite")};
    {
        ChildProcess server(args, File("first.log"));
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(Answers(port)) << ReadFile(File("first.log"));
        httplib::Client client("127.0.0.1", port);
        auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
        ASSERT_TRUE(check);
        // The value is the last field between bars. The search starts one before the final
        // character, so a closing bar is passed over: in "x|abc|" it finds the bar at 1, the rest
        // is "abc|", and pop_back leaves "abc".
        std::string p = check->body.substr(check->body.rfind('|', check->body.size() - 2) + 1);
        p.pop_back();
        auto sent = client.Get(("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                                scores::EncodeText(scores::SubmissionText("Kept", 321, p, "Peru")))
                                   .c_str());
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->body.substr(0, 2), "OK");
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(15), 0);
    }
    // Read only after Wait, so that the last line, "stopped", is in it. The status follows right
    // after "hs": the logged target leaves out the submission's parameters.
    std::string log = ReadFile(File("first.log"));
    EXPECT_NE(log.find("GET /cgi/version.pl?hs 200"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;

    ChildProcess again(args, File("second.log"));
    ASSERT_TRUE(Answers(port)) << ReadFile(File("second.log"));
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("\"name\":\"Kept\",\"country\":\"Peru\",\"score\":321"),
              std::string::npos)
        << page->body;
    // The second run is stopped by SIGINT, which has to end it with status 0 just as SIGTERM did.
    again.Signal(SIGINT);
    EXPECT_EQ(again.Wait(15), 0);
}

} // namespace
