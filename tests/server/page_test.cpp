// The world page and its JSON twin: order, escaping, periods and the country filter.
#include "page.h"
#include "server_fixture.h"

#include <cctype>

namespace {

using scoretest::Backend;
using scoretest::LiveService;

constexpr std::int64_t kNow = 1'800'000'000; // Friday 2027-01-15 08:00 UTC

// Fills a fresh database through the storage, past the checks that a submission over HTTP meets,
// and reads it back through the HTTP page.
class PageTest : public testing::Test {
  protected:
    void SetUp() override {
        // Stored straight into the table: older data or another client may hold anything.
        Add("Markup<b>&\"", "Peru", 500, kNow - 10);
        // Stored after the row above but dated ten seconds before it, so that ranking equal scores
        // in order of insertion would fail the test.
        Add("Earlier", "Peru", 500, kNow - 20);
        Add("Best", "Chile", 900, kNow - 3 * 86400); // Tuesday this week
        Add("LastMonth", "Chile", 2000, kNow - 20 * 86400);
    }
    // Every result needs a check value of its own, because storing one spends it; the counter
    // makes them p1, p2 and so on. A failed assertion ends this helper but not the test that
    // called it.
    void Add(const std::string& name, const std::string& country, std::int64_t score,
             std::int64_t at) {
        std::string p = "p" + std::to_string(++added);
        live.storage->IssueCheck({p, "net", at, 0, 1000});
        ASSERT_TRUE(live.storage->SpendCheckAndStore(p, 0, {name, country, score, at}).stored);
    }
    // The text is appended to the address as it is, so it starts with & and has its special
    // characters encoded already.
    std::string Page(const std::string& extra) {
        auto reply = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0" + extra);
        EXPECT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << extra;
        return reply ? reply->body : "";
    }

    int added = 0;
    scoretest::FreshDatabase database{Backend::Sqlite};
    // Declared after the database, whose location it needs when it is constructed, and so
    // destroyed before it.
    LiveService live{database.Location()};
};

// Positions of the names in the page, in page order; npos for a name not shown.
std::vector<size_t> Positions(const std::string& page, std::initializer_list<const char*> names) {
    std::vector<size_t> at;
    for (const char* name : names) at.push_back(page.find(name));
    return at;
}

TEST_F(PageTest, ListsAllTimeResultsInRankOrderWithNamesEscaped) {
    std::string page = Page("");
    auto at = Positions(page, {"LastMonth", "Best", "Earlier", "Markup&lt;b&gt;&amp;&quot;"});
    // A missing name has the position npos, the largest value there is, and would pass the last
    // comparison below as if it came last.
    for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i;
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    EXPECT_LT(at[2], at[3]) << "equal scores: the earlier result ranks first";
    EXPECT_EQ(page.find("Markup<b>"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"num\">4</td>"), std::string::npos);
    EXPECT_NE(page.find("2027-01-15"), std::string::npos);
}

TEST_F(PageTest, PeriodsAndCountryNarrowTheTable) {
    std::string week = Page("&period=week");
    EXPECT_EQ(week.find("LastMonth"), std::string::npos);
    EXPECT_NE(week.find("Best"), std::string::npos);
    // Fetches the page before the new result exists, so that the later fetch of the same address
    // shows whether the server renews a page it has already made.
    EXPECT_EQ(Page("").find("LastWeek"), std::string::npos);
    // Five days before is Sunday 10 January: before the week's start on Monday the 11th, but
    // inside January. It must therefore be missing from the week and present in the month.
    Add("LastWeek", "Peru", 700, kNow - 5 * 86400); // Sunday before
    week = Page("&period=week");
    EXPECT_EQ(week.find("LastWeek"), std::string::npos);
    EXPECT_NE(Page("&period=month").find("LastWeek"), std::string::npos);
    EXPECT_NE(Page("").find("LastWeek"), std::string::npos) << "a new result renews the page";
    EXPECT_EQ(Page("&period=month").find("LastMonth"), std::string::npos);

    std::string chile = Page("&country=chile");
    EXPECT_NE(chile.find("LastMonth"), std::string::npos);
    EXPECT_EQ(chile.find("Earlier"), std::string::npos);

    // The value decodes to <x>. It must be refused, and the error page must not repeat it as
    // markup.
    auto bad = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&country=%3Cx%3E");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(bad->body.find("<x>"), std::string::npos);
}

// The filter takes a country as the game sends it, two words included, and says what is
// wrong with one it cannot be; a player of two words has a page of their own too.
TEST_F(PageTest, TheCountryFilterTakesWhatTheGameSendsAndSaysWhyItRefuses) {
    // Costa Rica has exactly 10 characters with its space, the longest country allowed; New
    // Zealand, refused below, has 11.
    Add("Tico", "Costa Rica", 300, kNow - 30);
    Add("Jo Ann", "Costa Rica", 200, kNow - 40);
    EXPECT_NE(Page("").find("&amp;player=Jo+Ann\">Jo Ann</a>"), std::string::npos);
    const std::string jo = Page("&player=Jo%20Ann");
    EXPECT_NE(jo.find("Jo Ann"), std::string::npos);
    EXPECT_EQ(jo.find("Tico"), std::string::npos);
    for (const char* country : {"Costa%20Rica", "costa%20rica"}) {
        std::string page = Page(std::string("&country=") + country);
        EXPECT_NE(page.find("Tico"), std::string::npos) << country;
        EXPECT_EQ(page.find("Earlier"), std::string::npos) << country;
        // The links may keep the letter case of the request, so the page is lowered and one
        // expected text serves both spellings. The cast is needed because tolower is undefined for
        // negative values, which bytes above 127 can be in a plain char.
        for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(page.find("&amp;country=costa+rica\""), std::string::npos)
            << "the period links keep the filter: " << country;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"New%20Zealand", "country must be at most 10 characters, spaces included"},
        {"Costa%20%20Rica", "country may have one space between two words"},
        {"%20Peru", "country may have one space between two words"},
        {"Peru1", "country may hold only letters and spaces"},
    };
    // Each refusal must give its own reason, since a status of 400 alone would not show which rule
    // was applied.
    for (const auto& [country, reason] : refused) {
        auto reply =
            live.Get(std::string("/cgi/version.pl?prg=Korvanta&show&type=0&country=") + country);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400) << country;
        EXPECT_NE(reply->body.find(reason), std::string::npos) << country << ": " << reply->body;
    }
}

TEST_F(PageTest, JsonCarriesTheSameTableEscaped) {
    std::string json = Page("&format=json&period=week");
    // The last closed day, week and month, whose archives the page links, come first.
    EXPECT_EQ(json.rfind("{\"period\":\"week\",\"view\":\"best\",\"country\":\"\",\"archives\":{"
                         "\"day\":\"2027-01-14\",\"week\":\"2027-01-04\",\"month\":\"2026-12-01\"},"
                         "\"results\":[{",
                         0),
              0u)
        << json;
    // Best leads the week with 900, because LastMonth's 2000 lies outside it.
    EXPECT_NE(json.find("{\"rank\":1,\"name\":\"Best\",\"country\":\"Chile\",\"score\":900,"
                        "\"date\":\"2027-01-12\",\"check\":\"no run\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"name\":\"Markup\\u003cb\\u003e\\u0026\\\"\""), std::string::npos)
        << json;
}

TEST(PageTime, WeeksStartOnMondayAndMonthsOnTheFirst) {
    // kNow is Friday 08:00, which is 4 days and 8 hours, or 374,400 seconds, after Monday 00:00
    // UTC. The month began 14 days and 8 hours before, 1,238,400 seconds.
    EXPECT_EQ(scoreserver::PeriodStart(scoreserver::Period::Week, kNow), 1'799'625'600);
    EXPECT_EQ(scoreserver::PeriodStart(scoreserver::Period::Month, kNow), 1'798'761'600);
    EXPECT_EQ(scoreserver::PeriodStart(scoreserver::Period::All, kNow), 0);
}

} // namespace
