// The client's side of docs/daily.md: the JSON of the boards read without trusting it, the
// daily game's reply and its kept file, the daily fields of a signed submission, and the
// client's thread asking for a daily game, the boards and a run's recording of a real
// service on the loopback address (and of one that is down or silent).
#include "core/hex.h"
#include "scores/game_numbers.h"
#include "scores/json_reader.h"
#include "scores/player_key.h"
#include "scores/score_client.h"
#include "scores/world_board.h"

#include "common/silent_service.h"
#include "scores/player_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using scores::Board;
using scores::BoardRow;
using scores::JsonValue;
using scores::ReadBoard;
using scores::ReadJson;

// The first text must be read whole, with each kind of value, an escape and numbers at the limit.
// The list after it must be refused entirely, without a partial result.
TEST(Json, ReadsTheServicesValuesAndRefusesTheRest) {
    const auto v =
        ReadJson(R"( {"a":[1,-2,3.5,1e3,true,false,null],"b":{"c":"x\u00e9\ud83d\ude00\n"},
                               "d":9223372036854775807,"e":99999999999999999999} )");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->kind, JsonValue::Kind::Object);
    const JsonValue* a = v->Field("a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->items.size(), 7u);
    EXPECT_EQ(a->items[1].number, -2);
    EXPECT_TRUE(a->items[1].whole);
    EXPECT_FALSE(a->items[2].whole) << "a fraction is a number, not a whole one";
    // 1e3 equals a thousand, yet it is not marked whole, because it is written with an exponent.
    EXPECT_FALSE(a->items[3].whole);
    EXPECT_TRUE(a->items[4].flag);
    EXPECT_EQ(a->items[6].kind, JsonValue::Kind::Null);
    EXPECT_EQ(v->Field("b")->TextField("c"), "x\xc3\xa9\xf0\x9f\x98\x80\n");
    // The largest value a signed 64-bit number holds is still read exactly. The next field is
    // beyond it: the text as a whole stays valid, but that number is not given out.
    EXPECT_EQ(v->NumberField("d"), INT64_MAX);
    EXPECT_EQ(v->NumberField("e"), std::nullopt) << "too large to be kept";
    EXPECT_EQ(v->NumberField("a"), std::nullopt) << "not a number";

    // Among these are commas with nothing after them, a leading zero, unfinished numbers, a raw
    // control character, half of a surrogate pair, a key that is not a string and text after the
    // value.
    const char* refused[] = {
        "",          "{",     "{\"a\":}",    "[1,]",        "{\"a\":1,}", "01",
        "-",         "1.",    "1e",          "\"\\x\"",     "\"\x01\"",   "\"open",
        "tru",       "{} {}", "\"\\ud800\"", "\"\\udc00\"", "{1:2}",      "[1 2]",
        "\"\\u12\"", "nulll",
    };
    for (const char* text : refused) EXPECT_FALSE(ReadJson(text)) << text;
    // Exactly kJsonDeepest arrays inside one another are still read; the bracket added two lines
    // on makes one too many. The limit bounds how deep a reply can drive the reader.
    std::string deep(scores::kJsonDeepest, '[');
    EXPECT_TRUE(ReadJson(deep + std::string(scores::kJsonDeepest, ']')));
    EXPECT_FALSE(ReadJson("[" + deep + std::string(scores::kJsonDeepest + 1, ']')))
        << "nested deeper than the service ever writes";
}

// What server/page.cpp writes for this week's table, archives and all.
constexpr const char* kWeek =
    R"({"period":"week","view":"best","country":"","archives":{"day":"2027-01-04",)"
    R"("week":"2026-12-28","month":"2026-12-01"},"results":[)"
    R"({"rank":1,"name":"Ada","country":"Peru","score":4200,"date":"2027-01-05",)"
    R"("check":"verified","run":"/runs/17.krun","player":"ab"},)"
    R"({"rank":2,"name":"B\u00f6b\u0007","country":"","score":300,"date":"2027-01-05",)"
    R"("check":"pending"},)"
    R"({"rank":3,"score":200},)"
    R"({"rank":4,"name":"Eve","score":100,"check":"verified","run":"http://elsewhere/x.krun"}]})";

// A row that cannot be used is dropped by itself and the rest of the board stays. A row whose
// recording cannot be used stays, without the recording.
TEST(Boards, ARowKeepsWhatTheScreenShowsAndOnlyTheServicesRecordings) {
    const auto rows = ReadBoard(kWeek);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u) << "the row without a name is left out";
    EXPECT_EQ((*rows)[0], (BoardRow{1, "Ada", "Peru", 4200, "verified", "/runs/17.krun"}));
    EXPECT_EQ((*rows)[1].name, "B?b?") << "printable characters alone, one '?' each";
    EXPECT_TRUE((*rows)[1].run.empty());
    EXPECT_EQ((*rows)[2].name, "Eve");
    EXPECT_TRUE((*rows)[2].run.empty()) << "a run elsewhere than the service's is not played";

    // The second argument limits the rows returned: one here, although three could be read.
    EXPECT_EQ(ReadBoard(kWeek, 1)->size(), 1u);
    std::string many = R"({"results":[)";
    // Makes thirty rows without a rank, N0 with 100 points down to N29 with 71. The reader keeps
    // the first ten and numbers them by their place, so the last one kept has rank 10.
    for (int i = 0; i < 30; ++i)
        many += (i ? "," : "") + std::string(R"({"name":"N)") + std::to_string(i) +
                R"(","score":)" + std::to_string(100 - i) + "}";
    const auto ten = ReadBoard(many + "]}");
    ASSERT_EQ(ten->size(), scores::kBoardRows);
    EXPECT_EQ(ten->back().rank, 10) << "a row without a rank takes its place";
    // A name of 40 characters is cut to kBoardTextMost, and its row is kept.
    EXPECT_EQ(ReadBoard(R"({"results":[{"name":")" + std::string(40, 'x') + R"(","score":1}]})")
                  ->front()
                  .name.size(),
              scores::kBoardTextMost);

    // None of these has a list of results, so there is no board at all. That differs from the
    // empty list below, which is a valid board with no rows.
    for (const char* text : {"", "[]", "{}", R"({"results":{}})", "<html>busy</html>"})
        EXPECT_FALSE(ReadBoard(text)) << text;
    EXPECT_EQ(ReadBoard(R"({"results":[]})")->size(), 0u);

    // One to 18 digits are allowed between "/runs/" and ".krun".
    for (const char* path : {"/runs/1.krun", "/runs/123456789012345678.krun"})
        EXPECT_TRUE(scores::IsRunPath(path)) << path;
    // Refused are no digits, a query at the end, a step up the folders, a missing first slash, 19
    // digits and a minus sign. The whole path has to match, not just its beginning.
    for (const char* path : {"/runs/.krun", "/runs/1.krun?x", "/runs/../1.krun", "runs/1.krun",
                             "/runs/1234567890123456789.krun", "/runs/-1.krun"})
        EXPECT_FALSE(scores::IsRunPath(path)) << path;
    // The two boards differ in the parameter's name too: the week is asked for with period,
    // yesterday's game with daily.
    EXPECT_EQ(scores::BoardUrl("http://s", Board::Week),
              "http://s/cgi/version.pl?show&prg=Korvanta&period=week&format=json");
    EXPECT_EQ(scores::BoardUrl("http://s", Board::Yesterday),
              "http://s/cgi/version.pl?show&prg=Korvanta&daily=yesterday&format=json");
}

// 128 hex digits stand for 64 bytes, each 0xaa, which is the value looked for in the reply test
// below.
const std::string kSignature(128, 'a');

TEST(DailyGame, TheReplyGivesTheDayTheSeedTheNumberAndTheAttempt) {
    // After OK come the day, the seed, the game number, its time of issue, the signature and the
    // kind of attempt. The line break at the end is accepted.
    const auto d = scores::ReadDailyGameReply("OK|2027-01-05|4000000000|17|1800000000|" +
                                              kSignature + "|practice\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->day, "2027-01-05");
    // Larger than a signed 32-bit number can hold, so the seed must be read as unsigned.
    EXPECT_EQ(d->seed, 4000000000u);
    EXPECT_EQ(d->number.number, 17u);
    EXPECT_EQ(d->number.issued, 1800000000u);
    EXPECT_EQ(d->number.service[0], 0xaa);
    EXPECT_FALSE(d->ranked);
    EXPECT_TRUE(
        scores::ReadDailyGameReply("OK|2027-01-05|0|1|2|" + kSignature + "|ranked")->ranked);
    // Each differs from a good reply in one way, such as a month of one digit, a seed of
    // 4294967296, which is one more than 32 bits hold, a signature one byte short, an unknown kind
    // of attempt, or a field too many or too few.
    const std::string refused[] = {
        "ERR|too many",
        "OK|2027-1-05|1|1|2|" + kSignature + "|ranked",
        "OK|2027-01-05|4294967296|1|2|" + kSignature + "|ranked",
        "OK|2027-01-05|1|1|2|" + kSignature.substr(2) + "|ranked",
        "OK|2027-01-05|1|1|2|" + kSignature + "|first",
        "OK|2027-01-05|1|1|2|" + kSignature + "|ranked|more",
        "OK|2027-01-05|1|1|2|" + kSignature,
        "OK|2027-01-05|-1|1|2|" + kSignature + "|ranked",
    };
    for (const auto& reply : refused) EXPECT_FALSE(scores::ReadDailyGameReply(reply)) << reply;

    EXPECT_EQ(scores::UtcDay(0), "1970-01-01");
    // A leap day in a century year that has one: 11016 days after the start of 1970.
    EXPECT_EQ(scores::UtcDay(951782400), "2000-02-29");
    // The last second of a year, followed by the first of the next, so the day must change exactly
    // at midnight UTC.
    EXPECT_EQ(scores::UtcDay(1798761599), "2026-12-31");
    EXPECT_EQ(scores::UtcDay(1798761600), "2027-01-01");
}

TEST(DailyGame, TheKeptFileReadsBackAsWrittenAndNothingElseReads) {
    scores::KeptDaily kept;
    // Single bytes that are not zero, here and at the end of the signature, show up any part that
    // is shifted or cut short when read back.
    kept.player[3] = 7;
    kept.game = {{42, 1800000000, {}}, "2027-01-05", 0xdeadbeef, true};
    kept.game.number.service[63] = 9;
    kept.begun = true;
    const auto bytes = scores::EncodeKeptDaily(kept);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KDLY");
    EXPECT_EQ(scores::DecodeKeptDaily(bytes), kept);
    // One byte at a time is set to 0x7f in a fresh copy, so each of these places must be checked
    // by the reader on its own account.
    for (size_t at : {0u, 4u, 5u, 118u, 122u, 132u}) {
        auto damaged = bytes;
        damaged[at] = 0x7f;
        EXPECT_FALSE(scores::DecodeKeptDaily(damaged)) << "byte " << at;
    }
    // The full file has a byte at index 132, so its first 132 bytes are a file cut short.
    EXPECT_FALSE(scores::DecodeKeptDaily(std::span(bytes).first(132)));
}

TEST(DailyGame, ADailySubmissionSignsTheDayAndTheSeedAndCarriesThem) {
    const auto key = scores::PlayerKey::Make();
    ASSERT_TRUE(key);
    const GameNumber n{5, 6, {}};
    const scores::DailySeal seal{"2027-01-05", 77};
    const std::string text = scores::SubmissionSigningText("Ada", 10, "Peru", "p1", "dd", n, seal);
    // The parts are joined by line breaks with none at the end, the day and the seed last. Signer
    // and service must form the same bytes, so a changed order or an added break would make the
    // signature fail.
    EXPECT_EQ(text, "korvanta submit 1\nAda\n10\nPeru\np1\ndd\n5\n6\n2027-01-05\n77");
    const std::string digest(64, 'd');
    // The day and the seed travel as fields behind the others, so the service can rebuild the
    // signed text from them.
    const std::string fields = scores::SignedFields(*key, n, digest, text, seal);
    EXPECT_TRUE(fields.ends_with("&day=2027-01-05&ds=77")) << fields;
    EXPECT_TRUE(scores::IsSignedFields(fields));
    const std::string plain = scores::SignedFields(*key, n, digest, text);
    EXPECT_TRUE(scores::IsSignedFields(plain));
    // The two daily fields are accepted only together and in full: a day alone, a seed alone, a
    // badly written day, an empty seed, one beyond 32 bits or an unknown field is refused.
    for (const char* tail : {"&day=2027-01-05", "&day=2027-1-05&ds=77", "&day=2027-01-05&ds=",
                             "&day=2027-01-05&ds=4294967296", "&ds=77", "&x=1"})
        EXPECT_FALSE(scores::IsSignedFields(plain + tail)) << tail;
}

class WorldClient : public ::testing::Test {
  protected:
    WorldClient() : client({service.Url(), {200ms, 2000ms, 64 * 1024}}) {}

    // Calls take every 5 ms, up to 500 times or 2.5 seconds, a little over the longer time-out
    // given to the client. The first result that is not empty is returned at once, since taking it
    // removes it from the client. If none comes, the caller gets an empty one of the same type.
    template <class Take> auto Wait(Take take) {
        for (int i = 0; i < 500; ++i) {
            if (auto got = take()) return got;
            std::this_thread::sleep_for(5ms);
        }
        return decltype(take()){};
    }

    // Declared before the client, because members are made in this order and the client needs the
    // service's address. They are destroyed in reverse, so the client ends while the service still
    // exists.
    PlayerService service;
    scores::ScoreClient client;
};

TEST_F(WorldClient, ADailyGameIsAskedOnceAtATimeTheFirstOfTheDayRankedTheNextPractice) {
    const auto key = scores::PlayerKey::Make();
    service.SetDay("2027-01-05");
    client.AskDailyGame(key->Public());
    client.AskDailyGame(key->Public()); // while the first is on its way: the same question
    const auto first = Wait([&] { return client.TakeDailyGame(); });
    // Two things can be missing: the answer itself, when nothing came in time, or the game inside
    // it, when the service gave none. The message tells them apart.
    ASSERT_TRUE(first && first->game) << (first ? first->reason : "nothing came");
    // The answer carries the key it was asked for, so a caller can tell whose game it is.
    EXPECT_EQ(first->player, key->Public());
    EXPECT_EQ(first->game->day, "2027-01-05");
    EXPECT_EQ(first->game->seed, service.DaySeed("2027-01-05"));
    EXPECT_TRUE(first->game->ranked);
    // Two questions were put but one game was issued, so the second was dropped while the first
    // was under way.
    EXPECT_EQ(service.DailyGames().size(), 1u);

    client.AskDailyGame(key->Public());
    const auto second = Wait([&] { return client.TakeDailyGame(); });
    ASSERT_TRUE(second && second->game);
    EXPECT_FALSE(second->game->ranked);
    EXPECT_EQ(second->game->seed, first->game->seed) << "the same levels for the day";
    EXPECT_NE(second->game->number.number, first->game->number.number);

    // A failure also gives an answer to take, without a game but with a reason, so the caller is
    // not left waiting.
    service.GoDown(true);
    client.AskDailyGame(key->Public());
    const auto refused = Wait([&] { return client.TakeDailyGame(); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->game);
    EXPECT_EQ(refused->reason, "busy");
}

TEST_F(WorldClient, TheBoardsAndARunsRecordingComeFromTheService) {
    // AddRun returns the path of the stored recording, which goes into the row and comes back
    // below as /runs/0.krun.
    service.SetYesterdayBoard(
        R"({"daily":"2027-01-04","results":[{"rank":1,"name":"Ada","score":50,)"
        R"("check":"verified","run":")" +
        service.AddRun("a recording") + R"("}]})");
    client.AskBoards();
    const auto boards = Wait([&] { return client.TakeBoards(); });
    ASSERT_TRUE(boards);
    EXPECT_TRUE(boards->answered);
    ASSERT_TRUE(boards->week);
    // The week was answered with no rows. When the service is down, at the end of this test, the
    // board itself is missing instead.
    EXPECT_TRUE(boards->week->empty());
    ASSERT_TRUE(boards->yesterday);
    ASSERT_EQ(boards->yesterday->size(), 1u);
    EXPECT_EQ(boards->yesterday->front().run, "/runs/0.krun");

    client.FetchRun("/runs/0.krun", 1000);
    const auto run = Wait([&] { return client.TakeFetchedRun(); });
    ASSERT_TRUE(run && run->bytes);
    EXPECT_EQ(std::string(run->bytes->begin(), run->bytes->end()), "a recording");
    // The second argument is the most bytes wanted. The recording has 11, so it is given for 1000
    // and refused for 5.
    client.FetchRun("/runs/0.krun", 5);
    const auto large = Wait([&] { return client.TakeFetchedRun(); });
    ASSERT_TRUE(large);
    EXPECT_FALSE(large->bytes) << "longer than asked for";
    client.FetchRun("/runs/9.krun", 1000);
    const auto missing = Wait([&] { return client.TakeFetchedRun(); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->reason, "not found");
    // Counted before the next fetch, so that the comparison after it shows no request reached the
    // service. An address that is not a run path still gives an answer, one without bytes.
    const int asked = service.BoardRequests();
    client.FetchRun("http://elsewhere/1.krun", 1000);
    const auto elsewhere = Wait([&] { return client.TakeFetchedRun(); });
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(elsewhere->bytes);
    EXPECT_EQ(service.BoardRequests(), asked) << "nothing asked of anyone";

    service.GoDown(true);
    client.AskBoards();
    const auto down = Wait([&] { return client.TakeBoards(); });
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->answered);
    EXPECT_FALSE(down->week);
    EXPECT_FALSE(down->yesterday);
}

// A service that never answers: the boards come back empty-handed within the time-outs,
// once; a fetch cancelled leaves nothing to take.
TEST(WorldClientSilent, NoAnswerEndsInNothingAndACancelLeavesNothing) {
    SilentService silent;
    scores::ScoreClient client({silent.Url(), {100ms, 300ms, 64 * 1024}});
    const auto start = std::chrono::steady_clock::now();
    client.AskBoards();
    std::optional<scores::BoardsAnswer> boards;
    // Waits up to two seconds, longer than the 1500 ms allowed below, so a late answer fails on
    // its time and not as a missing one.
    for (int i = 0; i < 400 && !boards; ++i) {
        boards = client.TakeBoards();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(boards);
    EXPECT_FALSE(boards->answered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "not asked twice";
    client.FetchRun("/runs/1.krun", 1000);
    // Gives the fetch a moment to get under way, so that the cancel meets a request already
    // waiting.
    std::this_thread::sleep_for(20ms);
    client.CancelRunFetch();
    // Well past the 300 ms time-out: a failure that the cancelled fetch still meant to report
    // would have arrived by now.
    std::this_thread::sleep_for(1200ms);
    EXPECT_FALSE(client.TakeFetchedRun());
}

} // namespace
