// The world page in a real browser: headless Chromium renders it from the live service and
// takes a screenshot (kept at $KORVANTA_PAGE_SCREENSHOT when that is set).
#include "child_process.h"
#include "server_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

using scoretest::ChildProcess;
using scoretest::LiveService;

// Debian names the browser chromium; other systems may call it chromium-browser.
std::string Browser() {
    for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (std::filesystem::exists(name)) return name;
    return "";
}

// Width and height from a PNG's header, or {0, 0} when the file is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto word = [&](size_t at) {
        unsigned value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

struct Result {
    const char* name;
    long long score;
    const char* country;
};
constexpr Result kResults[] = {{"Ingrid", 48200, "Norway"},
                               {"Mateo", 61750, "Chile"},
                               {"", 12900, ""},
                               {"Aiko", 61750, "Japan"},
                               {"Kwame", 30400, "Ghana"}};

TEST(WorldPageInBrowser, ChromiumRendersTheTable) {
    std::string browser = Browser();
    KORVANTA_NEED(!browser.empty(), "Chromium (/usr/bin/chromium)");

    scoretest::FreshDatabase database(scoretest::Backend::Sqlite);
    scoreserver::ServiceSettings settings;
    settings.submissions.perWindow = 100;
    scoretest::LiveService live(database.Location(), settings);
    for (const auto& result : kResults) {
        ASSERT_EQ(live.Submit(result.name, result.score, result.country)->body.substr(0, 2), "OK");
        live.now += 3600;
    }

    auto folder = std::filesystem::path(database.Location()).parent_path();
    std::string url = "http://127.0.0.1:" + std::to_string(live.port) +
                      "/cgi/version.pl?prg=Korvanta&show&type=0";
    // One run builds the page's DOM (printed) and takes the screenshot.
    std::string shot = (folder / "page.png").string();
    ChildProcess chromium({browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--hide-scrollbars", "--user-data-dir=" + (folder / "profile").string(),
                           "--window-size=900,700", "--screenshot=" + shot, "--dump-dom", url},
                          (folder / "dom.html").string());
    ASSERT_EQ(chromium.Wait(60), 0);
    std::string rendered = scoretest::ReadFile((folder / "dom.html").string());
    // What the browser built from the page: the rows in rank order, ties by time.
    size_t mateo = rendered.find("Mateo"), aiko = rendered.find("Aiko"),
           ingrid = rendered.find("Ingrid"), anonymous = rendered.find("Anonymous");
    ASSERT_NE(anonymous, std::string::npos) << rendered;
    EXPECT_LT(mateo, aiko);
    EXPECT_LT(aiko, ingrid);
    EXPECT_LT(ingrid, anonymous);
    EXPECT_EQ(PngSize(scoretest::ReadFile(shot)), (std::pair<unsigned, unsigned>{900, 700}));
    if (const char* keep = std::getenv("KORVANTA_PAGE_SCREENSHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

// A closed week's archive: its podium above each player's best, in a real browser.
TEST(WorldPageInBrowser, ChromiumRendersAWeeksWinners) {
    std::string browser = Browser();
    KORVANTA_NEED(!browser.empty(), "Chromium (/usr/bin/chromium)");
    scoretest::FreshDatabase database(scoretest::Backend::Sqlite);
    LiveService live(database.Location(), scoretest::Generous());
    const std::int64_t week = scoreserver::PeriodStart(scoreserver::Period::Week, live.now);
    std::map<std::string, scoretest::TestPlayer> players;
    std::vector<Result> results(std::begin(kResults), std::end(kResults));
    results.push_back({"Ingrid", 12000, "Norway"});
    for (const auto& result : results) {
        const std::string run = std::string(result.name) + std::to_string(result.score);
        auto sent =
            live.SubmitAs(players[result.name], result.name, result.score, result.country, run);
        ASSERT_EQ(sent.reply->body.substr(0, 2), "OK") << sent.reply->body;
        ASSERT_EQ(live.Upload(sent.p, run)->body, "OK");
        // Judged as it comes: the queue takes in no run while its oldest waits too long.
        auto queue = live.storage->OpenRunQueue();
        while (auto job = queue->Take())
            queue->Finish(*job, {scoreserver::CheckState::Verified, "{}", live.now});
        live.now += 600;
    }
    live.now = scoreserver::PeriodEnd(scoreserver::Period::Week, week) + 2 * 86400;

    auto folder = std::filesystem::path(database.Location()).parent_path();
    std::string url = "http://127.0.0.1:" + std::to_string(live.port) +
                      "/cgi/version.pl?prg=Korvanta&show&type=0&archive=week&start=" +
                      scoreserver::DateText(week);
    std::string shot = (folder / "archive.png").string();
    ChildProcess chromium({browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--hide-scrollbars", "--user-data-dir=" + (folder / "profile").string(),
                           "--window-size=900,800", "--screenshot=" + shot, "--dump-dom", url},
                          (folder / "dom.html").string());
    ASSERT_EQ(chromium.Wait(60), 0);
    std::string rendered = scoretest::ReadFile((folder / "dom.html").string());
    // The podium: the earlier of two equal scores first; then the table, each player once.
    auto podium = rendered.find("<ol class=\"winners\">");
    ASSERT_NE(podium, std::string::npos) << rendered;
    EXPECT_LT(rendered.find("<strong>Mateo</strong>", podium),
              rendered.find("<strong>Aiko</strong>", podium));
    EXPECT_LT(rendered.find("<strong>Aiko</strong>", podium),
              rendered.find("<strong>Ingrid</strong>", podium));
    EXPECT_EQ(rendered.find("<strong>Kwame</strong>"), std::string::npos) << "fourth";
    EXPECT_EQ(rendered.find("<strong>Anonymous</strong>"), std::string::npos) << "fifth";
    EXPECT_EQ(rendered.find(">12000<"), std::string::npos) << "Ingrid's best alone";
    EXPECT_NE(rendered.find("Kept as it stood"), std::string::npos);
    EXPECT_EQ(PngSize(scoretest::ReadFile(shot)), (std::pair<unsigned, unsigned>{900, 800}));
    if (const char* keep = std::getenv("KORVANTA_ARCHIVE_SCREENSHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

// On a phone 390 px wide the page fits its width: no sideways scrolling with the widest
// values the table can hold. Headless Chromium's window is at least 500 px wide, so the page
// is drawn in a frame 390 px wide; it has no script of its own, and the test adds one to a
// copy that reports the document's width to the DOM Chromium prints.
TEST(WorldPageInBrowser, FitsAPhoneWithoutSidewaysScrolling) {
    std::string browser = Browser();
    KORVANTA_NEED(!browser.empty(), "Chromium (/usr/bin/chromium)");
    scoretest::FreshDatabase database(scoretest::Backend::Sqlite);
    scoreserver::ServiceSettings settings;
    settings.submissions.perWindow = 100;
    LiveService live(database.Location(), settings);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(live.Submit("Abcdefghij", 99'999'999 - i, "Klmnopqrst")->body.substr(0, 2), "OK");

    auto reply = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&country=Klmnopqrst");
    ASSERT_TRUE(reply);
    std::string page = reply->body;
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    auto end = page.find("</body>");
    ASSERT_NE(end, std::string::npos);
    page.insert(end, "<script>top.document.title = 'width ' + "
                     "document.documentElement.scrollWidth + ' of ' + window.innerWidth;</script>");
    std::string framed = "<!DOCTYPE html><html><head><title>none</title></head><body "
                         "style=\"margin:0\"><iframe style=\"border:0\" width=\"390\" "
                         "height=\"844\" srcdoc=\"";
    for (char c : page) framed += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    framed += "\"></iframe></body></html>";
    auto folder = std::filesystem::path(database.Location()).parent_path();
    std::string copy = (folder / "phone.html").string();
    std::ofstream(copy) << framed;
    std::string shot = (folder / "phone.png").string();
    ChildProcess chromium({browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--hide-scrollbars", "--user-data-dir=" + (folder / "profile").string(),
                           "--window-size=500,844", "--screenshot=" + shot, "--dump-dom",
                           "file://" + copy},
                          (folder / "dom.html").string());
    ASSERT_EQ(chromium.Wait(60), 0);
    std::string rendered = scoretest::ReadFile((folder / "dom.html").string());
    auto title = rendered.find("<title>width ");
    ASSERT_NE(title, std::string::npos) << rendered.substr(0, 400);
    int width = 0, viewport = 0;
    ASSERT_EQ(std::sscanf(rendered.c_str() + title, "<title>width %d of %d", &width, &viewport), 2);
    EXPECT_EQ(viewport, 390);
    EXPECT_LE(width, viewport) << "the page scrolls sideways";
    if (const char* keep = std::getenv("KORVANTA_PHONE_SCREENSHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

} // namespace
