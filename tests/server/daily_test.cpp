// The daily run on the wire (docs/daily.md), on both databases, with the service's clock in
// the test's hand: one seed a day for everyone, a key's first daily game ranked and the rest
// practice, the checks of a daily submission, the day's board of verified ranked attempts,
// its runs held back until the day is over, and the counters of it all.
#include "digest.h"
#include "players.h"
#include "server_fixture.h"
#include "signing_key.h"

#include <functional>

namespace {

using scoretest::DailyTicket;
using scoretest::LiveService;
using scoretest::SignedSubmission;
using scoretest::TestPlayer;

// The test clock counts in seconds, so adding this moves the service to the same time on the next
// date.
constexpr std::int64_t kDay = 86400;

// A game's path through the helpers: a ticket from live.Daily, then Play sends the result and
// uploads its recording, Judge settles the queued check, and Show reads the board. The board lists
// verified runs, so Judge has to come before Show.
class DailyTest : public scoretest::OnEachDatabase {
  protected:
    // The filter is pasted onto the query as it is, so it must be empty or begin with "&".
    std::string Show(const std::string& filter) {
        return live.Get("/cgi/version.pl?prg=Korvanta&show&type=0" + filter)->body;
    }
    // The names in a JSON reply's results, in order.
    static std::vector<std::string> Names(const std::string& json) {
        std::vector<std::string> found;
        // The searched text is 8 characters long, so a name starts at `at + 8` and ends at the
        // next quote. With `"name":"Bob"` at 0 the closing quote is at 11, and 11 - 0 - 8 = 3
        // characters are taken. A name holding an escaped quote would be cut short, so the tests
        // use plain ones. Duplicates are kept.
        for (auto at = json.find("\"name\":\""); at != std::string::npos;
             at = json.find("\"name\":\"", at + 1))
            found.push_back(json.substr(at + 8, json.find('"', at + 8) - at - 8));
        return found;
    }
    // Every queued run judged as `verdicts` says (verified when not named).
    void Judge(const std::map<std::string, scoreserver::CheckState>& verdicts = {}) {
        // Take removes jobs until none is left, so a second call judges only the runs uploaded
        // since.
        auto queue = live.storage->OpenRunQueue();
        while (auto job = queue->Take()) {
            auto state = scoreserver::CheckState::Verified;
            // A job carries the result's id and no name, so the name is looked up among the latest
            // 100 results. A verdict applies to all queued runs of that name, and a result older
            // than those 100 would count as verified.
            for (const auto& result : live.storage->Latest(100))
                if (result.id == job->resultId && verdicts.contains(result.name))
                    state = verdicts.at(result.name);
            queue->Finish(*job, {state, "{}", live.now});
        }
    }
    // A daily game sent and its recording uploaded; the result's id.
    std::int64_t Play(const TestPlayer& player, const DailyTicket& ticket, const std::string& name,
                      long long score) {
        // The game number makes each recording's text its own, such as "Ada 7", so a test can tell
        // from a served body whose run it got. The upload must send the same text that the
        // submission was made with.
        const std::string run = name + " " + std::to_string(ticket.game.game);
        auto sent = live.SubmitDaily(player, ticket, name, score, run);
        // Just the first two characters are compared, because a ranked game answers "OK|rank=1"
        // and a practice game a bare "OK".
        EXPECT_EQ(sent.reply->body.substr(0, 2), "OK") << name << ": " << sent.reply->body;
        EXPECT_EQ(live.Upload(sent.p, run)->body, "OK") << name;
        // Latest gives the newest result first, so this is the one just sent, as long as nothing
        // else submits in between.
        return live.storage->Latest(1).at(0).id;
    }

    static scoreserver::ServiceSettings Settings() {
        scoreserver::ServiceSettings settings = scoretest::Generous();
        // The first number is the limit that the seed test runs into on purpose: six game numbers
        // a minute for one key, daily and ordinary ones together.
        settings.keyGames = {6, 60, 60};
        return settings;
    }

    LiveService live{database.Location(), Settings()};
    const TestPlayer ada, bob, eve;
};

TEST_P(DailyTest, EveryPlayerGetsTheDaysSeedAndOneRankedAttempt) {
    const DailyTicket first = live.Daily(ada);
    // The fixture's clock has to start on this date with more than an hour of it left, as the step
    // of 3600 seconds below must stay within the day.
    EXPECT_EQ(first.day, "2027-01-15");
    EXPECT_EQ(first.attempt, "ranked");
    EXPECT_EQ(first.game.issued, live.now.load());
    const std::string servicePublic = live.signingKey->PublicKey();
    // The signature is 64 bytes, 128 hex digits. The assertion ends the test before an empty
    // result could be dereferenced.
    auto signature = scoreserver::FromHex(first.game.signature, 64);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(scoreserver::SignatureHolds(
        *signature,
        scoreserver::DailyGameMessage(ada.PublicKey(), first.game.game, first.game.issued,
                                      first.day, first.seed),
        servicePublic));
    // The same signature is tried on the message of an ordinary game with the same key, number and
    // time. It must fail, or a daily number could be spent as an ordinary one and its day and seed
    // would bind nothing.
    EXPECT_FALSE(scoreserver::SignatureHolds(
        *signature,
        scoreserver::GameNumberMessage(ada.PublicKey(), first.game.game, first.game.issued),
        servicePublic))
        << "a daily game's number is no other game's";

    live.now += 3600;
    const DailyTicket again = live.Daily(ada), bobs = live.Daily(bob);
    EXPECT_EQ(again.attempt, "practice");
    EXPECT_EQ(bobs.attempt, "ranked");
    EXPECT_EQ(again.seed, first.seed);
    EXPECT_EQ(bobs.seed, first.seed) << "everyone plays the day's levels";
    EXPECT_NE(again.game.game, first.game.game);
    // An ordinary number drawn after Bob's daily one is higher, so the two kinds cannot collide.
    EXPECT_GT(live.Game(ada).game, bobs.game.game) << "numbers of one sequence";

    // The next day has a seed of its own, and a ranked attempt again; the same day's seed is
    // the same on another service process with the same key, and on no other key.
    live.now += kDay;
    const DailyTicket tomorrow = live.Daily(ada);
    EXPECT_EQ(tomorrow.day, "2027-01-16");
    EXPECT_EQ(tomorrow.attempt, "ranked");
    EXPECT_NE(tomorrow.seed, first.seed);
    // The seed follows from the key and the date alone: the clock already stands on the 16th, and
    // asking for the 15th still gives the first ticket's seed.
    EXPECT_EQ(live.signingKey->DailySeed("2027-01-15"), first.seed);
    EXPECT_NE(scoreserver::SigningKey::Generate().DailySeed("2027-01-15"), first.seed);

    // The limits and bans of game numbers hold for them too.
    for (const std::string& pk : {std::string(), std::string(63, 'a'), std::string(64, 'A')}) {
        // An empty key, one a digit short, and one of the right length in capitals: a key is taken
        // in lower case only, so it has a single spelling.
        auto bad = live.Get("/cgi/version.pl?daily&prg=Korvanta&pk=" + pk);
        EXPECT_EQ(bad->status, 400) << pk;
    }
    live.storage->AddBan({"key", eve.Pk()}, live.now);
    EXPECT_EQ(live.Get(eve.DailyTarget())->body, "ERR|refused by the operator");
    // Three rounds of two numbers use up Bob's six. His earlier daily number is a day old and no
    // longer counts, and the clock stands still here, so the seventh request falls in the same
    // minute.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(live.Get(bob.DailyTarget())->status, 200);
        EXPECT_EQ(live.Get(bob.GameTarget())->status, 200);
    }
    auto limited = live.Get(bob.DailyTarget());
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->body, "ERR|too many games for this player") << "six numbers a minute";

    // What the counters say: numbers by attempt and refusal.
    std::string metrics = live.Get("/metrics")->body;
    // Ranked: Ada's and Bob's first on the 15th and on the 16th, 4 in all. Practice: Ada's second
    // on the 15th and Bob's last two on the 16th, 3 in all. The ordinary numbers drawn in between
    // are not counted here.
    for (const char* line : {"korvanta_daily_numbers_total{outcome=\"ranked\"} 4",
                             "korvanta_daily_numbers_total{outcome=\"practice\"} 3",
                             "korvanta_daily_numbers_total{outcome=\"rate_limited\"} 1",
                             "korvanta_daily_numbers_total{outcome=\"malformed\"} 3",
                             "korvanta_daily_numbers_total{outcome=\"banned\"} 1"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
}

TEST_P(DailyTest, ADailySubmissionHoldsOnlyAsItsPlayerSignedItOnItsDay) {
    const DailyTicket ticket = live.Daily(ada);
    // All the cases below share this one check value. A refusal must leave it unspent, since the
    // honest submission needs it at the end.
    const std::string p = live.Check();
    const SignedSubmission honest = ada.SignDaily(ticket, "Ada", 500, p, "Peru", "run");
    const std::string notIssued =
        "ERR|the daily game was not issued by this service to this player";
    // Signing again after a change keeps the player's signature valid, so that the refusal must
    // come from a later check and not from this one.
    auto resign = [&](SignedSubmission& s) { s.signature = ada.SignatureOf(s); };
    struct Case {
        const char* what;
        std::function<void(SignedSubmission&)> change;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"another seed, signed by the player",
         [&](auto& s) {
             s.dailySeed = std::to_string(ticket.seed + 1);
             resign(s);
         },
         403, notIssued},
        {"another day, signed by the player",
         [&](auto& s) {
             s.day = "2027-01-14";
             resign(s);
         },
         403, notIssued},
        {"the day's fields left out of the player's signature",
         [&](auto& s) {
             // The player signs a copy without the day, while the submission sent still carries
             // it, so the signature covers less than what is claimed.
             SignedSubmission plain = s;
             plain.day.clear();
             s.signature = ada.SignatureOf(plain);
         },
         403, "ERR|the submission's signature does not hold"},
        {"the day's fields left out",
         [&](auto& s) {
             // Without its day the submission is read as an ordinary game, and the service's
             // signature, made over the daily message, does not fit that either.
             s.day.clear();
             resign(s);
         },
         403, "ERR|the game number was not issued by this service to this player"},
        {"a game number of the other kind",
         [&](auto& s) {
             // This number is genuine and was issued to Ada, but its signature covers neither day
             // nor seed.
             const auto game = live.Game(ada);
             s.game = std::to_string(game.game);
             s.issued = std::to_string(game.issued);
             s.gameSignature = game.signature;
             resign(s);
         },
         403, notIssued},
        {"no service number",
         [&](auto& s) {
             s.gameSignature = std::string(128, '0');
             resign(s);
         },
         403, notIssued},
        {"a seed that is not the day's, signed by the service",
         [&](auto& s) {
             // Both signatures hold here, so only a comparison with the seed derived for that day
             // can refuse it. Flipping the lowest bit, 6 to 7 or 7 to 6, always gives another seed
             // and stays within 32 bits.
             s.dailySeed = std::to_string(ticket.seed ^ 1);
             s.gameSignature = scoreserver::Hex(live.signingKey->Sign(
                 scoreserver::DailyGameMessage(ada.PublicKey(), ticket.game.game,
                                               ticket.game.issued, ticket.day, ticket.seed ^ 1)));
             resign(s);
         },
         403, "ERR|that is not the day's seed"},
        {"a day that is no date", [](auto& s) { s.day = "2027-02-30"; }, 400,
         "ERR|malformed daily fields"},
        {"a seed over 32 bits", [](auto& s) { s.dailySeed = "4294967296"; }, 400,
         "ERR|malformed daily fields"},
        {"no seed", [](auto& s) { s.dailySeed.clear(); }, 400, "ERR|malformed daily fields"},
    };
    // The last three cases are not signed again, yet expect 400 and not 403: the form of the
    // fields is checked before any signature. 4294967296 is 2^32, one more than the largest seed.
    for (const auto& c : cases) {
        SignedSubmission changed = honest;
        c.change(changed);
        auto reply = live.Get(changed.Target());
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        EXPECT_EQ(reply->body, c.body) << c.what;
    }
    // None of the refused submissions left a result behind.
    EXPECT_EQ(live.storage->ResultCount(), 0);

    // The honest one: ranked, by the service's own record; its number ranks once. The
    // player's next daily game is practice, whatever it says of itself.
    EXPECT_EQ(live.Get(honest.Target())->body, "OK|rank=1");
    // The identical request gets its first answer again and is counted as resent, not refused for
    // a spent check value or game number.
    EXPECT_EQ(live.Get(honest.Target())->body, "OK|rank=1") << "sent again";
    // A fresh check value makes this a new submission, so now the game number itself is what has
    // been used up.
    EXPECT_EQ(
        live.Get(ada.SignDaily(ticket, "Ada", 500, live.Check(), "Peru", "run").Target())->body,
        "ERR|that game was ranked already");
    const DailyTicket practice = live.Daily(ada);
    // The score beats the ranked 500 and still earns no place, as the attempt was settled when the
    // number was drawn.
    EXPECT_EQ(live.SubmitDaily(ada, practice, "Ada", 900, "again").reply->body, "OK")
        << "practice has no place";
    auto stored = live.storage->Latest(2);
    ASSERT_EQ(stored.size(), 2u);
    // The newest comes first: index 0 is the practice game, index 1 the ranked one.
    EXPECT_EQ(stored[0].origin, scoreserver::Origin::Daily);
    EXPECT_FALSE(stored[0].ranked);
    EXPECT_TRUE(stored[1].ranked);
    // The day is stored as the time it starts. The clock has not moved since the submission, so
    // its current day is the same one.
    EXPECT_EQ(stored[1].day, scoreserver::PeriodStart(scoreserver::Period::Day, live.now));
    EXPECT_EQ(stored[1].dailySeed, ticket.seed);

    // Once the day is over its runs may be watched: its games are sent no more.
    const DailyTicket late = live.Daily(bob);
    // Bob's number was drawn before this step and is properly signed, so the passing of the day is
    // the one thing wrong with it.
    live.now += kDay;
    auto refused = live.SubmitDaily(bob, late, "Bob", 100, "late");
    EXPECT_EQ(refused.reply->status, 403);
    EXPECT_EQ(refused.reply->body, "ERR|the day is over: a daily game is sent on its day");

    std::string metrics = live.Get("/metrics")->body;
    for (const char* line : {"korvanta_daily_submissions_total{outcome=\"ranked\"} 1",
                             "korvanta_daily_submissions_total{outcome=\"practice\"} 1",
                             "korvanta_daily_submissions_total{outcome=\"resent\"} 1",
                             "korvanta_daily_submissions_total{outcome=\"day_over\"} 1",
                             "korvanta_daily_submissions_total{outcome=\"bad_seed\"} 1",
                             "korvanta_daily_submissions_total{outcome=\"game_ranked\"} 1"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
}

TEST_P(DailyTest, TheDaysBoardRanksVerifiedAttemptsAndItsRunsWaitForTheDaysEnd) {
    const std::int64_t ranked = Play(ada, live.Daily(ada), "Ada", 500);
    // The second ticket of the day is practice. Its 9000 is the highest score of all, so Ada would
    // lead the board if practice counted.
    const std::int64_t practice = Play(ada, live.Daily(ada), "Ada", 9000);
    Play(bob, live.Daily(bob), "Bob", 700);
    Play(eve, live.Daily(eve), "Eve", 800);
    // Eve's ranked 800 would come first, so her absence from the board shows that a refused run is
    // left out.
    Judge({{"Eve", scoreserver::CheckState::Refused}});
    // An ordinary game of 100 points takes first place although daily scores up to 9000 are
    // stored, so those are not counted in its rank.
    ASSERT_EQ(live.SubmitAs(bob, "Bob", 100, "Peru", "a game of the week").reply->body,
              "OK|rank=1");

    // The verified ranked attempts only; "today", "yesterday" and a date name the same day.
    std::string board = Show("&daily=today&format=json");
    EXPECT_EQ(Names(board), (std::vector<std::string>{"Bob", "Ada"})) << board;
    // rfind from position 0 matches at the very start or not at all, which makes this a test of
    // the reply's beginning.
    EXPECT_EQ(board.rfind("{\"daily\":\"2027-01-15\",\"over\":false,\"verified_only\":true,", 0),
              0u)
        << board;
    // The closing brace right after the attempt is the point: a "run" field would stand there if
    // the recording were on offer.
    EXPECT_NE(board.find("\"check\":\"verified\",\"player\":\"" + ada.Pk() +
                         "\",\"daily\":\"2027-01-15\",\"attempt\":\"ranked\"}"),
              std::string::npos)
        << "no run to watch yet\n"
        << board;
    EXPECT_EQ(Show("&daily=2027-01-15&format=json"), board);
    EXPECT_NE(Show("&daily=today").find("watch tomorrow"), std::string::npos);
    // A daily game ranks on its day's board only.
    for (const char* table : {"", "&view=all", "&period=week", "&period=month&view=all"}) {
        auto names = Names(Show(std::string("&format=json") + table));
        EXPECT_EQ(names, (std::vector<std::string>{"Bob"})) << table;
    }
    EXPECT_EQ(Names(Show("&format=json&player=" + ada.Pk())),
              (std::vector<std::string>{"Ada", "Ada"}))
        << "the player's page has them all";

    // Until the day is over its recordings are not given out.
    const std::string path = "/runs/" + std::to_string(ranked) + ".krun";
    auto early = live.Get(path);
    EXPECT_EQ(early->status, 403);
    EXPECT_EQ(early->body, "ERR|the day's runs can be watched when the day is over");
    // Practice is played on the same seed, so its recording would give away the day's levels just
    // as well.
    EXPECT_EQ(live.Get("/runs/" + std::to_string(practice) + ".krun")->status, 403);
    // PeriodEnd is the first second of the next day. For a day from 0 to 86400, the run is still
    // refused at 86399 and served at 86400.
    live.now = scoreserver::PeriodEnd(scoreserver::Period::Day, live.now) - 1;
    EXPECT_EQ(live.Get(path)->status, 403) << "a second before midnight";
    live.now += 1;
    auto served = live.Get(path);
    EXPECT_EQ(served->status, 200);
    // The last of the latest 100 is the oldest result, Ada's ranked game, since fewer than 100 are
    // stored. The text is the one Play built.
    EXPECT_EQ(served->body, "Ada " + std::to_string(live.storage->Latest(100).back().game));
    EXPECT_EQ(live.Get("/runs/" + std::to_string(practice) + ".krun")->status, 200);
    // The clock has passed midnight, so "yesterday" now names the day that was "today" above.
    board = Show("&daily=yesterday&format=json");
    EXPECT_NE(board.find("\"over\":true"), std::string::npos) << board;
    EXPECT_NE(board.find("\"run\":\"" + path + "\""), std::string::npos) << board;
    EXPECT_EQ(Names(Show("&daily=today&format=json")), std::vector<std::string>{});
    // The page is HTML, where the apostrophe is written as an entity.
    EXPECT_NE(Show("&daily=yesterday").find("the day&#39;s winners</a>"), std::string::npos);

    // It is now the 16th. "tomorrow" is not a word the filter knows and month 13 is no date, so
    // both are malformed, while the 17th is a proper date whose board does not exist yet. A day's
    // board cannot be combined with a country or an archive.
    for (const auto& [filter, status] : std::vector<std::pair<std::string, int>>{
             {"&daily=tomorrow", 400},
             {"&daily=2027-01-17", 404},
             {"&daily=2027-13-01", 400},
             {"&daily=today&country=Peru", 400},
             {"&daily=today&archive=day&start=2027-01-15", 400}})
        EXPECT_EQ(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0" + filter)->status, status)
            << filter;
}

// The backend becomes part of each test's name, so a failure shows which database it happened on.
INSTANTIATE_TEST_SUITE_P(Backends, DailyTest,
                         testing::Values(scoretest::Backend::Sqlite, scoretest::Backend::Postgres),
                         scoretest::BackendName);

} // namespace
