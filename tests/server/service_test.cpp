// The service on the loopback address: what the game's client sends, and what it must refuse.
#include "server_fixture.h"
#include "server_process.h"

#include <algorithm>
#include <random>

namespace {

using scoretest::Backend;
using scoretest::LiveService;

// Cases here run once per backend listed in the INSTANTIATE below, SQLite and PostgreSQL, so what
// they expect has to hold on both.
class ServiceTest : public scoretest::OnEachDatabase {};

TEST_P(ServiceTest, CheckThenSubmitStoresOneResult) {
    LiveService live(database.Location());
    auto check = live.Get("/cgi/version.pl?version&prg=Korvanta");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->body.substr(0, 3), "OK|");
    std::string p = live.Check();
    EXPECT_EQ(p.size(), 32u);
    EXPECT_NE(p, live.Check()) << "every check value is fresh";

    // An empty name goes in here and is stored as "Anonymous", as the row read back below shows.
    auto reply = live.SubmitText(scores::SubmissionText("", 4200, p, "Peru"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // "OK" first, as every game reads it; then the result's place in the world table.
    EXPECT_EQ(reply->body, "OK|rank=1");
    auto rows = live.storage->Best({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Anonymous");
    EXPECT_EQ(rows[0].country, "Peru");
    EXPECT_EQ(rows[0].score, 4200);
    // The stored time is the service's own clock, which these tests move by hand; nothing moves it
    // here, so the two are compared exactly.
    EXPECT_EQ(rows[0].at, live.now.load());
}

// Nine requests (a check, a submission and a page for three countries) go through one client. Had
// the server closed the connection after one of them, the client would have opened another and the
// count would pass 1.
TEST_P(ServiceTest, RepliesAWorkerMadeKeepTheConnectionOpen) {
    LiveService live(database.Location());
    httplib::Client client("127.0.0.1", live.port);
    client.set_keep_alive(true);
    int connections = 0;
    // httplib runs this callback when it creates a socket, so it counts connections, not requests.
    client.set_socket_options([&](int) { ++connections; });
    for (const char* country : {"Peru", "Chile", "Norway"}) {
        auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
        ASSERT_TRUE(check);
        // `p` here is the whole submission text built around the fresh check value, not the value
        // alone.
        std::string p =
            scores::SubmissionText("Ann", 10, scoretest::CheckValueOf(check->body), country);
        auto sent = client.Get("/cgi/version.pl?hs&prg=Korvanta&inf=" + scores::EncodeText(p));
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->body.substr(0, 2), "OK");
        EXPECT_NE(sent->get_header_value("Connection"), "close");
        // A page no one asked for yet: built by a worker.
        auto page =
            client.Get(std::string("/cgi/version.pl?prg=Korvanta&show&type=0&country=") + country);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
    }
    EXPECT_EQ(connections, 1) << "a reply from a worker closed its connection";
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

// The refusal cases send over twenty submissions from one address. With limits of 1000 a refusal
// comes from what was sent and not from a 429; a case that needs more than that must raise them.
scoreserver::ServiceSettings WithoutRateLimit() {
    scoreserver::ServiceSettings settings;
    settings.submissions.perWindow = 1000;
    settings.checks.perWindow = 1000;
    return settings;
}

class RefusalTest : public testing::Test {
  protected:
    // `database` has to stay above `live`: members are built in order and destroyed in reverse, so
    // the service gets a location that exists and is gone before its database is.
    scoretest::FreshDatabase database{Backend::Sqlite};
    LiveService live{database.Location(), WithoutRateLimit()};
};

// Three check values are set up in order: `spent` has stored a result, `expired` is taken before
// the clock moves, and `p` after it. Then come the cases, and the count at the end shows that only
// the first submission was stored.
TEST_F(RefusalTest, BadSubmissionsStoreNothingAndNeverEchoTheirInput) {
    std::string spent = live.Check();
    ASSERT_EQ(live.SubmitText(scores::SubmissionText("Ann", 10, spent, ""))->body.substr(0, 2),
              "OK");
    std::string expired = live.Check();
    live.now += 601;

    struct Case {
        // A case gives either `text`, which the loop encodes, or `encoded`, which goes into the
        // URL untouched. "oversized" gives neither and is filled in by the loop.
        const char* what;
        std::string text;              // before encoding
        const char* encoded = nullptr; // sent as it stands instead
    };
    // Taken after the clock has moved, so it is still fresh. The cases below share it, which works
    // only because a refused submission does not use it up; the last line of the test relies on
    // the same rule.
    const std::string p = live.Check();
    // Overwrites the single character after "key=" and leaves the other fields right, so the key
    // alone can cause the refusal. SubmissionText must write "key=": without it, find gives npos,
    // and npos + 4 wraps round to 3.
    auto keyed = [&](char key) {
        std::string text = scores::SubmissionText("Ann", 10, p, "");
        text[text.find("key=") + 4] = key;
        return text;
    };
    // Where they can, cases break one rule at a time. "Abcdefghijk" and "New Zealand" are 11
    // characters, one over the 10 allowed for a name, while "Jo  Ann" is only 7, so its doubled
    // space is what gets it refused.
    const Case cases[] = {
        {"replayed with another score", scores::SubmissionText("Ann", 11, spent, "")},
        {"replayed under another name", scores::SubmissionText("Bob", 10, spent, "")},
        {"replayed from another country", scores::SubmissionText("Ann", 10, spent, "Peru")},
        {"expired", scores::SubmissionText("Ann", 10, expired, "")},
        {"forged", scores::SubmissionText("Ann", 10, "0123456789abcdef0123456789abcdef", "")},
        {"no check value", scores::SubmissionText("Ann", 10, "", "")},
        {"wrongly keyed", keyed('Q')},
        {"fields out of order", "type=0|score=10|name=Ann|key=K|p=" + p + "|add=|z=00"},
        {"bad padding", scores::SubmissionText("Ann", 10, p, "") + "00000"},
        {"not encoded", "", "hello<script>"},
        {"oversized", "", nullptr},
        {"digit in name", scores::SubmissionText("Ann1", 10, p, "")},
        {"markup in name", scores::SubmissionText("<b>x</b>", 10, p, "")},
        {"long name", scores::SubmissionText("Abcdefghijk", 10, p, "")},
        {"long country", scores::SubmissionText("Ann", 10, p, "New Zealand")},
        {"space before the name", scores::SubmissionText(" Ann", 10, p, "")},
        {"space after the country", scores::SubmissionText("Ann", 10, p, "Peru ")},
        {"doubled space", scores::SubmissionText("Jo  Ann", 10, p, "")},
        {"negative score", scores::SubmissionText("Ann", -5, p, "")},
        {"implausible score", scores::SubmissionText("Ann", 100'000'001, p, "")},
    };
    for (const auto& c : cases) {
        std::string encoded = c.encoded ? c.encoded : scores::EncodeText(c.text);
        // Matched by its name, so renaming the case would send an encoded empty text instead. The
        // 600 characters all come from the alphabet, leaving the length as what is wrong.
        if (std::string(c.what) == "oversized")
            encoded = std::string(600, scores::ScoreAlphabet[0]);
        auto reply = live.Get("/cgi/version.pl?hs&prg=Korvanta&inf=" + encoded);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_NE(reply->status, 200) << c.what;
        EXPECT_EQ(reply->body.substr(0, 4), "ERR|") << c.what;
        // `encoded` must not be empty: finding "" gives 0, not npos, and this check would fail.
        EXPECT_EQ(reply->body.find(encoded), std::string::npos) << c.what;
        // Markup such as "<b>x</b>" travels encoded, so the check above would miss a reply that
        // quotes the decoded name; this one catches it.
        EXPECT_EQ(reply->body.find('<'), std::string::npos) << c.what;
    }
    EXPECT_EQ(live.storage->ResultCount(), 1);
    // The value the refused submissions carried is still good for a proper one.
    EXPECT_EQ(live.SubmitText(scores::SubmissionText("Ann", 10, p, ""))->body.substr(0, 2), "OK");
}

// Names and countries of two words, as the game types them, are taken; a refusal says
// what is wrong with the field.
TEST_F(RefusalTest, WordsWithOneSpaceBetweenThemAreTakenAndRefusalsSayWhy) {
    // "Costa Rica" is exactly 10 characters, the longest country taken here, where "New Zealand"
    // with 11 is refused in the test above.
    auto taken = live.SubmitText(scores::SubmissionText("Jo Ann", 10, live.Check(), "Costa Rica"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->body.substr(0, 2), "OK") << taken->body;
    const std::pair<std::string, std::string> refused[] = {
        {"Ann Marie Lee", "ERR|name must be at most 10 characters, spaces included"},
        {"Jo  Ann", "ERR|name may have one space between two words, and none before or after"},
        {"Jo_Ann", "ERR|name may hold only letters and spaces"},
    };
    for (const auto& [name, reason] : refused) {
        auto reply = live.SubmitText(scores::SubmissionText(name, 10, live.Check(), ""));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400) << name;
        // Only the start of the body is compared, so the reply may say more after the reason.
        EXPECT_EQ(reply->body.substr(0, reason.size()), reason) << name;
    }
    EXPECT_EQ(live.storage->ResultCount(), 1);
}

TEST_F(RefusalTest, RequestsOverTheSizeLimitAreRefused) {
    // Without the `x` parameter this is an ordinary check, so the 4100 extra characters are what
    // bring the 414.
    auto reply = live.Get("/cgi/version.pl?version&prg=Korvanta&x=" + std::string(4100, 'a'));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 414);
    reply = live.Get("/cgi/version.pl?version&prg=Other");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body.substr(0, 4), "ERR|");
}

// With three allowed, scores 0, 1 and 2 are stored and 3 is refused. Score 4, 120 later, is
// refused too; score 5 comes 320 after the first refusal and is stored, which makes four results.
TEST(RateLimit, TripsAndRecovers) {
    scoretest::FreshDatabase database{Backend::Sqlite};
    scoreserver::ServiceSettings settings;
    settings.submissions.perWindow = 3;
    LiveService live(database.Location(), settings);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(live.Submit("Ann", i, "")->body.substr(0, 2), "OK") << i;
    auto refused = live.Submit("Ann", 3, "");
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->body.substr(0, 4), "ERR|");
    live.now += 120; // a new minute, but still within the refusal
    EXPECT_EQ(live.Submit("Ann", 4, "")->status, 429);
    // This is only 200 after the last refused attempt but 320 after the first, so trying again
    // during a refusal does not start it afresh.
    live.now += 200;
    EXPECT_EQ(live.Submit("Ann", 5, "")->body.substr(0, 2), "OK");
    EXPECT_EQ(live.storage->ResultCount(), 4);
}

class CheckFloodTest : public scoretest::ByDatabase {};

TEST_P(CheckFloodTest, AFloodOfChecksIsRefused) {
    scoretest::FreshDatabase database{GetParam()};
    scoreserver::ServiceSettings settings;
    // Five checks pass and the sixth gets 429. Moving the clock by 61 goes just past the 60s set
    // here, and checks are served again.
    settings.checks = {5, 60, 60};
    LiveService live(database.Location(), settings);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(live.Check().empty()) << i;
    auto refused = live.Get("/cgi/version.pl?version&prg=Korvanta");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->body.substr(0, 2), "ER") << "the game reads anything but OK as a failure";
    live.now += 61;
    EXPECT_FALSE(live.Check().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckFloodTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

TEST(CodecRoundTrip, TheServerReadsBackWhatTheGameEncodes) {
    // The fixed seed gives the same names, countries and scores on each run, so a failing round
    // can be repeated. The check values come from NewCheckValue, not from this generator.
    std::mt19937 rng(15);
    // The length runs from 0 to `most` inclusive: with 10, rng() % 11 gives 0 to 10, so empty
    // names and countries are tried as well.
    auto letters = [&](size_t most) {
        std::string text(rng() % (most + 1), ' ');
        for (char& c : text) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[rng() % 52];
        return text;
    };
    for (int round = 0; round < 1000; ++round) {
        std::string name = letters(10), country = letters(10), p = scoreserver::NewCheckValue();
        long long score = rng() % 100'000'000;
        std::string encoded = scores::EncodeText(scores::SubmissionText(name, score, p, country));
        auto text = scores::DecodeText(encoded);
        ASSERT_TRUE(text);
        auto fields = scores::ParseSubmissionText(*text);
        ASSERT_TRUE(fields) << *text;
        // An empty name must come back empty: the codec puts nothing in its place.
        EXPECT_EQ(fields->name, name);
        EXPECT_EQ(fields->country, country);
        // The parser hands the score back as text, so the number is turned into text for the
        // comparison.
        EXPECT_EQ(fields->score, std::to_string(score));
        EXPECT_EQ(fields->p, p);
        EXPECT_EQ(fields->key, std::string(1, scores::ScoreKeyChar));
    }
}

TEST(RequestLog, OneLinePerRequestWithoutTheSubmission) {
    scoretest::FreshDatabase database{Backend::Sqlite};
    LiveService live(database.Location());
    std::string p = live.Check();
    std::string encoded = scores::EncodeText(scores::SubmissionText("Secret", 77, p, "Peru"));
    live.Get("/cgi/version.pl?hs&prg=Korvanta&inf=" + encoded);
    live.Get("/nothing");
    // The check, the submission and the unknown path are three requests, hence three lines.
    auto lines = live.LogLines(3);
    ASSERT_EQ(lines.size(), 3u);
    // Workers log after they answer, so the lines may come in any order.
    // Each line: time, client, method, path and kind of query, status, duration.
    auto tail = [](const std::string& line) { return line.substr(line.find(' ') + 1); };
    // Sorting by what follows the time gives a fixed order whichever worker wrote first: "?hs"
    // before "?version", and "/cgi" before "/nothing".
    std::sort(lines.begin(), lines.end(),
              [&](const auto& a, const auto& b) { return tail(a) < tail(b); });
    EXPECT_EQ(tail(lines[0]).rfind("127.0.0.1 GET /cgi/version.pl?hs 200 ", 0), 0u) << lines[0];
    EXPECT_EQ(tail(lines[1]).rfind("127.0.0.1 GET /cgi/version.pl?version 200 ", 0), 0u)
        << lines[1];
    EXPECT_EQ(tail(lines[2]).rfind("127.0.0.1 GET /nothing 404", 0), 0u) << lines[2];
    for (const auto& line : lines) {
        // The first space must stand at index 24, the length of an ISO time with milliseconds and
        // a Z. In a line without a space, `tail` is the whole line and the sizes cannot match.
        EXPECT_EQ(line.size(), 24 + tail(line).size() + 1) << "an ISO time first: " << line;
        EXPECT_EQ(line.find(encoded), std::string::npos);
        EXPECT_EQ(line.find(p), std::string::npos);
        EXPECT_NE(line.find(" ms"), std::string::npos) << line;
    }
}

} // namespace
