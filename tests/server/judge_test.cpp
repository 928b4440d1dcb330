// What the service makes of the verifier's line for a result of a player: verified only for
// a replay of the very game the submission named, played within the time its number allows.
#include "verdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using scoreserver::CheckState;

// Job() and Said() both build from these, so an unchanged line matches the job. The cases that
// break them use other letters at the same lengths, 64 and 128, so a refusal comes from the value
// and not from its length.
const std::string kPk(64, 'a'), kSignature(128, 'c');

// The stored side of each comparison. Its values must stay in step with the defaults in Said(), or
// the cases meant to be verified would be refused.
scoreserver::RunJob Job() {
    scoreserver::RunJob job;
    job.score = 4350;
    job.origin = scoreserver::Origin::Issued;
    job.pk = kPk;
    job.game = 907;
    job.issued = 1'800'000'000;
    job.gameSignature = kSignature;
    // This sets the time the game may have taken: 600 s after the issue. With the grace, 605000 ms
    // still passes and 605001 ms does not, so the grace is 5 s.
    job.submitted = job.issued + 600; // ten minutes after the number came
    return job;
}

// The verifier's line for that game, with `change` made to its fields.
scoreserver::ChildOutcome
Said(const std::function<void(std::map<std::string, std::string>&)>& change) {
    // Values are raw JSON text: strings carry their own quotes, numbers have none. A case that
    // replaces a string field must therefore write the quotes too.
    std::map<std::string, std::string> fields = {
        {"verdict", "\"verified\""},
        {"claimed_score", "4350"},
        {"score", "4350"},
        {"level", "3"},
        {"frames", "40000"},
        {"version", "\"1.4.0\""},
        {"origin", "\"issued\""},
        {"pk", "\"" + kPk + "\""},
        {"game", "907"},
        {"issued", "1800000000"},
        {"game_signature", "\"" + kSignature + "\""},
        {"played_ms", "600000"},
    };
    // Runs after the defaults are in place, so a case can overwrite a field, erase it or add one.
    change(fields);
    std::string line = "{";
    // A size of 1 means only the opening brace is there, so the first field gets no comma. The map
    // gives its keys in sorted order, so the line starts {"claimed_score":4350,"frames":40000.
    for (const auto& [key, value] : fields)
        line += (line.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    // A verified line counts only with exit code 0, so the outcome must be a normal exit for the
    // fields to decide the verdict.
    scoreserver::ChildOutcome outcome;
    outcome.end = scoreserver::ChildOutcome::End::Exited;
    outcome.code = 0;
    outcome.output = line + "}\n";
    return outcome;
}

TEST(JudgeAPlayersRun, VerifiedOnlyForTheGameTheSubmissionNamedPlayedInTheTimeItHad) {
    const std::string another = "the recording is of another player's game";
    const std::string otherGame = "the recording is of another game than the one sent";
    const std::string notIssued = "the recording is not of a game this service issued";
    const std::string signed_ = "the recording's game number carries another signature";
    // The 600 s in this text is submitted minus issued from Job(), so changing either there
    // changes the expected words.
    const std::string tooLong = "longer than the 600 s from the game number's issue";
    using Fields = std::map<std::string, std::string>;
    // Each case departs from the good line in at most one field, so the refusal it expects can be
    // traced to that field.
    const struct {
        const char* what;
        std::function<void(Fields&)> change;
        std::string refusal; // empty: verified
    } cases[] = {
        {"the game as sent", [](Fields&) {}, ""},
        {"played just within the grace", [](Fields& f) { f["played_ms"] = "605000"; }, ""},
        {"played a millisecond longer", [](Fields& f) { f["played_ms"] = "605001"; }, tooLong},
        {"played four hours", [](Fields& f) { f["played_ms"] = "14400000"; }, tooLong},
        {"no played time", [](Fields& f) { f.erase("played_ms"); }, "played for 0 s"},
        {"a negative played time", [](Fields& f) { f["played_ms"] = "-1"; }, "played for 0 s"},
        {"another key", [](Fields& f) { f["pk"] = "\"" + std::string(64, 'b') + "\""; }, another},
        {"no key", [](Fields& f) { f.erase("pk"); }, another},
        {"another number", [](Fields& f) { f["game"] = "908"; }, otherGame},
        {"another time", [](Fields& f) { f["issued"] = "1800000001"; }, otherGame},
        {"another signature",
         [](Fields& f) { f["game_signature"] = "\"" + std::string(128, 'd') + "\""; }, signed_},
        {"no signature", [](Fields& f) { f.erase("game_signature"); }, signed_},
        {"an offline game", [](Fields& f) { f["origin"] = "\"offline\""; }, notIssued},
        {"a game of no player", [](Fields& f) { f["origin"] = "\"none\""; }, notIssued},
        {"no origin", [](Fields& f) { f.erase("origin"); }, notIssued},
        {"another score", [](Fields& f) { f["score"] = "4351"; }, "scores differ: stored 4350"},
    };
    for (const auto& c : cases) {
        auto judged = scoreserver::Judge(Said(c.change), Job(), {}, 1000);
        // The verdict is optional and is dereferenced below, so a missing one has to end the test
        // here.
        ASSERT_TRUE(judged.verdict) << c.what;
        if (c.refusal.empty()) {
            EXPECT_EQ(judged.verdict->state, CheckState::Verified)
                << c.what << ": " << judged.verdict->detail;
        } else {
            EXPECT_EQ(judged.verdict->state, CheckState::Refused) << c.what;
            EXPECT_NE(judged.verdict->detail.find(c.refusal), std::string::npos)
                << c.what << ": " << judged.verdict->detail;
        }
    }
    // A result stored before players is judged by its score alone.
    auto legacy = scoreserver::Judge(Said([](Fields& f) { f["pk"] = "\"x\""; }), 4350, {}, 1000);
    // This call passes the bare score 4350 instead of a job. The same kind of change to the key,
    // "x" for the player's own, is refused when a job is given.
    ASSERT_TRUE(legacy.verdict);
    EXPECT_EQ(legacy.verdict->state, CheckState::Verified);
}

// A daily game's line carries its day and the day's seed: verified only for those of the
// game the submission named, and only as a daily game.
TEST(JudgeAPlayersRun, ADailyGameIsVerifiedOnlyAsTheDailyGameOfItsDay) {
    // Key, number, issue time and signature stay those of Job(), so the time allowed is still 600
    // s.
    scoreserver::RunJob job = Job();
    job.origin = scoreserver::Origin::Daily;
    // Rounds down to midnight UTC: 1800000000 leaves a remainder of 28800, giving 1799971200. The
    // job holds the day in seconds while the line holds it as a date, and the two must agree.
    job.day = 1'800'000'000 - 1'800'000'000 % 86400; // 2027-01-15
    // Larger than a signed 32-bit integer can hold (2147483647), so the match also needs the seed
    // to be read in a wider or unsigned type.
    job.dailySeed = 3141592653;
    using Fields = std::map<std::string, std::string>;
    // Turns the issued line into a daily one. Cases call it first and break a field afterwards; in
    // the other order it would write the good value back.
    const auto daily = [](Fields& f) {
        f["origin"] = "\"daily\"";
        f["day"] = "\"2027-01-15\"";
        f["daily_seed"] = "3141592653";
    };
    // A wrong day, a wrong seed and a missing seed are all refused with this one text.
    const std::string otherDay = "the recording is of another day's game";
    const struct {
        const char* what;
        std::function<void(Fields&)> change;
        std::string refusal;
    } cases[] = {
        {"the daily game as sent", daily, ""},
        {"another day",
         [&](Fields& f) {
             daily(f);
             f["day"] = "\"2027-01-14\"";
         },
         otherDay},
        {"another seed",
         [&](Fields& f) {
             daily(f);
             f["daily_seed"] = "3141592654";
         },
         otherDay},
        {"no seed",
         [&](Fields& f) {
             daily(f);
             f.erase("daily_seed");
         },
         otherDay},
        {"an issued game's recording", [](Fields&) {}, "the recording is not of a daily game"},
        {"another player's",
         [&](Fields& f) {
             daily(f);
             f["pk"] = "\"" + std::string(64, 'b') + "\"";
         },
         "the recording is of another player's game"},
    };
    for (const auto& c : cases) {
        auto judged = scoreserver::Judge(Said(c.change), job, {}, 1000);
        ASSERT_TRUE(judged.verdict) << c.what;
        EXPECT_EQ(judged.verdict->state,
                  c.refusal.empty() ? CheckState::Verified : CheckState::Refused)
            << c.what << ": " << judged.verdict->detail;
        if (!c.refusal.empty()) {
            EXPECT_NE(judged.verdict->detail.find(c.refusal), std::string::npos)
                << c.what << ": " << judged.verdict->detail;
        }
    }
    // An issued game's job refuses a daily game's recording.
    auto asIssued = scoreserver::Judge(Said(daily), Job(), {}, 1000);
    // Everything else in the line fits the issued job, so the origin alone is left to refuse it.
    ASSERT_TRUE(asIssued.verdict);
    EXPECT_NE(asIssued.verdict->detail.find("not of a game this service issued"),
              std::string::npos);
}

} // namespace
