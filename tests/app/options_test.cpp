/*
 * Checks how command lines become options or an error text, and that the manual page keeps up with
 * the help. Parsing tests pass argument lists to ParseCommandLine and look at the fields or at a
 * piece of the reason given. The manual test gathers option names from UsageText and from the
 * page's options section with the same scanner, then compares the two sets. It reads the page from
 * the source tree, so it has to find that tree first.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

ParsedCommandLine Parse(std::vector<std::string> args) {
    return ParseCommandLine(args);
}

TEST(CommandLine, UnderstandsEveryOption) {
    // Values are given both as the next argument and after an equals sign, so both spellings are
    // covered in one line.
    auto r = Parse({"--headless", "--frames", "600", "--screenshot", "f.png", "--seed=42",
                    "--fullscreen", "--record", "in.txt", "--replay=out.txt", "--dump-state",
                    "s.json", "--data", "/opt/k", "--save-dir=/home/p/k"});
    ASSERT_EQ(r.error, "");
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600u);
    EXPECT_EQ(o.screenshot, "f.png");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.windowed, 0);
    EXPECT_EQ(o.record, "in.txt");
    EXPECT_EQ(o.replay, "out.txt");
    EXPECT_EQ(o.dumpState, "s.json");
    EXPECT_EQ(o.dataDir, "/opt/k");
    EXPECT_EQ(o.saveDir, "/home/p/k");

    auto plain = Parse({});
    EXPECT_EQ(plain.error, "");
    EXPECT_FALSE(plain.options.frames);
    EXPECT_FALSE(plain.options.windowed);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    // Some options may accompany --watch, --export-player and --daily. The pairs they refuse are
    // in the table of bad lines below.
    EXPECT_EQ(Parse({"--watch", "last.krun", "--headless"}).options.watch, "last.krun");
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_EQ(Parse({"--windowed"}).options.windowed, 1);
    // The largest seed that fits 32 bits. One more, 4294967296, is refused below with this limit
    // in the message.
    EXPECT_EQ(Parse({"--seed", "4294967295"}).options.seed, 4294967295u);
    EXPECT_EQ(Parse({"--export-player", "me.key", "--save-dir", "d"}).options.exportPlayer,
              "me.key");
    EXPECT_EQ(Parse({"--import-player=me.key"}).options.importPlayer, "me.key");
    EXPECT_TRUE(Parse({"--daily", "--headless", "--dump-state", "s.json"}).options.daily);
}

TEST(CommandLine, RejectsBadLinesWithAReason) {
    // Each row holds a command line and a piece of the reason it must produce. A bare --frames
    // lacks a value, while "--frames=" has an empty one and so fails as a number instead.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-5"}, "whole number"},
        {{"--frames", "5x"}, "whole number"},
        {{"--frames="}, "whole number"},
        {{"--seed", "4294967296"}, "4294967295"},
        {{"--screenshot", ""}, "needs a file"},
        {{"--headless=yes"}, "takes no value"},
        {{"--windowed", "--fullscreen"}, "cannot be used together"},
        {{"--score-service", "ftp://127.0.0.1"}, "http:// or https://"},
        {{"--score-service=127.0.0.1:8642"}, "http:// or https://"},
        {{"--score-service", "http://"}, "names no host"},
        {{"--score-service"}, "needs a value"},
        {{"--watch"}, "needs a value"},
        {{"--watch", ""}, "needs a recording"},
        {{"--watch", "a.krun", "--start"}, "takes no --start"},
        {{"--watch", "a.krun", "--replay", "k.rec"}, "takes no --start"},
        {{"--export-player", "k", "--import-player", "k"}, "cannot be used together"},
        {{"--import-player", "k", "--start"}, "take no other options"},
        {{"--export-player"}, "needs a value"},
        // The daily run's levels are the service's: nothing else may choose them.
        {{"--daily", "--start"}, "takes no --start"},
        {{"--daily", "--seed", "5"}, "takes no --start"},
        {{"--daily", "--watch", "a.krun"}, "takes no --start"},
        {{"--daily", "--export-player", "k"}, "take no other options"},
    };
    for (const auto& [args, reason] : cases) {
        auto r = ParseCommandLine(args);
        // The first argument labels a failure, so a row needs at least one.
        EXPECT_NE(r.error.find(reason), std::string::npos) << args[0] << ": " << r.error;
    }
}

TEST(CommandLine, ScoreServiceIsTakenForThisRunAndListedInTheHelp) {
    EXPECT_FALSE(Parse({}).options.scoreService);
    // The slash at the end is dropped, so one service is kept in one spelling; a port, as in the
    // next check, stays.
    EXPECT_EQ(Parse({"--score-service", "https://scores.example.org/"}).options.scoreService,
              "https://scores.example.org");
    EXPECT_EQ(Parse({"--score-service=http://127.0.0.1:9000"}).options.scoreService,
              "http://127.0.0.1:9000");
    EXPECT_NE(UsageText().find("--score-service URL"), std::string::npos);
}

// The options a text names, "--name", each where `before` stands in front of it.
std::set<std::string> OptionsIn(const std::string& text, const std::string& before) {
    std::set<std::string> found;
    const std::string start = before + "--";
    // With `before` as a line break and two spaces, "\n  --seed N" matches at 0 and the name
    // starts at 5. The inner loop stops at 9, on the space, and the 6 characters from 3 on give
    // "--seed". The set keeps a repeated name once.
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        size_t end = at + start.size();
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-'))
            ++end;
        // Two hyphens with no letter or hyphen after them name no option.
        if (end > at + start.size())
            found.insert(text.substr(at + before.size(), end - at - before.size()));
    }
    return found;
}

// korvanta(6) tells every option --help lists, and none that is gone.
TEST(ManPage, TellsEveryOptionOfHelp) {
    // The environment can name the source tree. Otherwise it is three steps up from this source's
    // path as compiled: out of the file name, app and tests.
    const char* source = std::getenv("KORVANTA_SOURCE_DIR");
    const auto root =
        source ? std::filesystem::path(source)
               : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / "packaging/korvanta.6");
    ASSERT_TRUE(in) << root / "packaging/korvanta.6";
    std::stringstream page;
    page << in.rdbuf();
    std::string man = page.str();
    // Its options section, with the page's escaped hyphens as hyphens.
    const size_t start = man.find(".SH OPTIONS"), end = man.find(".SH", start + 1);
    ASSERT_NE(start, std::string::npos);
    man = man.substr(start, end - start);
    // Only the backslash goes, leaving the hyphen at `at`, where the search resumes: "\-\-seed"
    // becomes "-\-seed", then "--seed".
    for (size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
        man.erase(at, 1);
    // In the help a name counts only at the start of a line after two spaces, so options mentioned
    // within a description are passed over. In the page every mention counts.
    const std::set<std::string> help = OptionsIn(UsageText(), "\n  ");
    // Without a lower bound, two empty sets would compare equal and the test would pass having
    // read nothing.
    ASSERT_GE(help.size(), 15u) << UsageText();
    EXPECT_EQ(OptionsIn(man, ""), help);
}

} // namespace
