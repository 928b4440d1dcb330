// The verifiers' queue: when a run is due (fair between submitters, by network and by player
// key, and cheap runs before long ones sent a little earlier), the room the queue has, the
// order runs are taken in on both databases, and what the server reads of a recording's
// header to know what a run may cost.
#include "digest.h"
#include "game_runs.h"
#include "queue_order.h"
#include "run_header.h"
#include "server_fixture.h"

namespace {

using scoreserver::QueueStanding;

constexpr std::int64_t kNow = 1'800'000'000'000; // milliseconds
constexpr std::int64_t kShort = 2400;            // 36 s of play
constexpr std::int64_t kLong = 960'000;          // four hours

TEST(QueueOrder, ARunIsDueByItsPlayAfterItsSubmittersLastAndOnlyWhileThereIsRoom) {
    scoreserver::QueuePolicy policy; // a hundredth of the play; 600 s of room
    struct Case {
        const char* what;
        QueueStanding standing;
        std::int64_t frames;
        std::optional<std::int64_t> due; // after kNow; nullopt: no room
    };
    const Case cases[] = {
        {"a short run, the queue empty", {}, kShort, 360},
        {"a four-hour run, the queue empty", {}, kLong, 144'000},
        {"after its submitter's run queued", {kNow + 1000, kNow}, kShort, 1360},
        {"its submitter's run is late: from now", {kNow - 5000, kNow - 5000}, kShort, 360},
        {"its submitter's runs fill the room", {kNow + 590'000, kNow}, kLong, std::nullopt},
        {"...but a short one still fits", {kNow + 590'000, kNow}, kShort, 590'360},
        {"the verifiers are 599 s behind", {0, kNow - 599'000}, kShort, 360},
        {"the verifiers are 601 s behind", {0, kNow - 601'000}, kShort, std::nullopt},
        // With a pace known, what counts is how long the late runs keep a new one.
        {"far behind, but 60 late at 60 a minute", {0, kNow - 900'000, 60, 60}, kShort, 360},
        {"600 late at one a second: just room", {0, kNow - 1000, 600, 60}, kShort, 360},
        {"601 late at one a second", {0, kNow - 1000, 601, 60}, kShort, std::nullopt},
        {"only a second behind, but too slow", {0, kNow - 1000, 20, 1}, kShort, std::nullopt},
        {"claims beyond four hours count as four", {}, 10 * kLong, 144'000},
        {"no frames", {}, 0, 0},
    };
    for (const auto& c : cases) {
        auto due = scoreserver::DueOf(policy, c.standing, kNow, c.frames);
        ASSERT_EQ(due.has_value(), c.due.has_value()) << c.what;
        if (due) {
            EXPECT_EQ(*due - kNow, *c.due) << c.what;
        }
    }
    // A submitter with nothing queued always gets its run in, whatever the run claims.
    policy.playPerDueSecond = 1;
    EXPECT_EQ(scoreserver::DueOf(policy, {}, kNow, kLong), kNow + 600'000);
}

TEST(QueueOrder, TheServerReadsTheFramesARecordingClaimsAndNothingMore) {
    const auto game = scoretest::PlayedGame(1);
    ASSERT_GT(game.playedMs, 0);
    EXPECT_EQ(scoreserver::RecordingFrames(game.recording), game.playedMs / 15);
    std::string claimsMore = game.recording;
    std::size_t frames = 4 + 1 + 1 + static_cast<unsigned char>(claimsMore[5]) + 16;
    claimsMore[frames + 3] = 0x7f; // far beyond four hours
    std::string versionTooLong = game.recording;
    versionTooLong[5] = 33;
    for (const std::string& bad : {std::string(), std::string("KRUN"), game.recording.substr(0, 20),
                                   "XRUN" + game.recording.substr(4), claimsMore, versionTooLong})
        EXPECT_FALSE(scoreserver::RecordingFrames(bad)) << bad.size();
}

class QueueTest : public scoretest::OnEachDatabase {
  protected:
    QueueTest() : storage(scoreserver::OpenStorage(database.Location(), 2)) {}

    // A result of the submitter's player and its run, sent from its network at `now`:
    // whether the queue took it in. Only a player's result takes a recording; a submitter of
    // no key ("") stands for one player alone on its network.
    bool Send(const scoreserver::Submitter& submitter, std::int64_t frames, std::int64_t now) {
        std::string p = "queue" + std::to_string(++sent), recording = "run " + p;
        storage->IssueCheck({p, submitter.network, 1000, 0, 1'000'000});
        scoreserver::StoredResult result{"Q" + std::to_string(sent), "", 5, 1000};
        result.origin = scoreserver::Origin::Issued;
        result.pk = submitter.player.empty() ? "alone on " + submitter.network : submitter.player;
        result.game = sent;
        result.issued = 900;
        result.gameSignature = std::string(128, '1');
        result.digest = scoreserver::Sha256Hex(recording);
        auto stored = storage->SpendCheckAndStore(p, 0, result);
        EXPECT_TRUE(stored.stored);
        ids.push_back(stored.stored.value_or(0));
        auto outcome = StoreRun(p, submitter.network, frames, now);
        EXPECT_TRUE(outcome == scoreserver::UploadOutcome::Stored ||
                    outcome == scoreserver::UploadOutcome::Busy);
        return outcome == scoreserver::UploadOutcome::Stored;
    }
    scoreserver::UploadOutcome StoreRun(const std::string& p, const std::string& network,
                                        std::int64_t frames, std::int64_t now) {
        scoreserver::RunUpload upload;
        upload.p = p;
        upload.recording = "run " + p;
        upload.now = 1000;
        upload.network = network;
        upload.frames = frames;
        upload.queue = policy;
        upload.nowMs = now;
        return storage->StoreRun(upload);
    }

    std::unique_ptr<scoreserver::Storage> storage;
    scoreserver::QueuePolicy policy;
    std::vector<std::int64_t> ids; // in the order sent
    int sent = 0;
};

TEST_P(QueueTest, RunsAreTakenDueFirstInTurnsBetweenSubmitters) {
    const scoreserver::Submitter a{"10.0.1", ""}, b{"10.0.2", "key1"}, c{"10.0.3", ""},
        sameKey{"10.0.4", "key1"};
    Send(a, kLong, kNow);                              // due after 144 s
    for (int i = 0; i < 3; ++i) Send(b, kShort, kNow); // 0.36, 0.72, 1.08 s
    Send(c, kShort, kNow + 10);                        // 0.37 s
    Send(sameKey, kShort, kNow);                       // after b's runs, its key's: 1.44 s
    EXPECT_EQ(storage->Standing({"10.0.2", ""}).submitterDue, kNow + 1080);
    EXPECT_EQ(storage->Standing(b).submitterDue, kNow + 1440) << "its key's latest run";
    EXPECT_EQ(storage->Standing({"10.0.9", "key1"}).submitterDue, kNow + 1440);
    EXPECT_EQ(storage->Standing({"10.0.9", ""}).submitterDue, 0);
    auto status = storage->QueueStatus();
    EXPECT_EQ(status.length, 6);
    EXPECT_EQ(status.frames, kLong + 5 * kShort);
    EXPECT_EQ(status.earliestDue, kNow + 360);

    // The order: each run of b takes its turn with c's, the key's run after b's, the long
    // run last. What Peek shows is what Take takes, and a run taken is no one else's (each
    // held by a verifier of its own: on PostgreSQL a hold is a transaction).
    const std::vector<std::int64_t> expected = {ids[1], ids[4], ids[2], ids[3], ids[5], ids[0]};
    auto watcher = storage->OpenRunQueue();
    std::vector<std::unique_ptr<scoreserver::RunQueue>> holders;
    std::vector<scoreserver::RunJob> held;
    std::vector<std::int64_t> taken;
    while (auto waiting = watcher->Peek()) {
        holders.push_back(storage->OpenRunQueue());
        auto job = holders.back()->Take();
        ASSERT_TRUE(job);
        EXPECT_EQ(job->resultId, waiting->resultId);
        EXPECT_EQ(job->due, waiting->due);
        EXPECT_EQ(job->frames, waiting->frames);
        taken.push_back(job->resultId);
        held.push_back(*job);
        ASSERT_LE(taken.size(), expected.size());
    }
    EXPECT_EQ(taken, expected);
    EXPECT_FALSE(storage->OpenRunQueue()->Take()) << "every run is held";

    // Tried again, or verified again at the operator's word: behind every run queued.
    holders[0]->Postpone(held[0], kNow / 1000);
    for (std::size_t i = 1; i < held.size(); ++i) holders[i]->Release(held[i]);
    auto queue = storage->OpenRunQueue();
    auto first = queue->Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resultId, ids[4]);
    queue->Finish(*first, {scoreserver::CheckState::Verified, "fine", 1000});
    ASSERT_TRUE(storage->Requeue(ids[4], kNow / 1000));
    std::vector<std::int64_t> rest;
    while (auto job = queue->Take()) {
        rest.push_back(job->resultId);
        queue->Finish(*job, {scoreserver::CheckState::Verified, "fine", 1000});
    }
    EXPECT_EQ(rest, (std::vector<std::int64_t>{ids[2], ids[3], ids[5], ids[0], ids[1], ids[4]}));
}

TEST_P(QueueTest, ARunWithoutRoomIsNotKeptAndMaySendAgain) {
    const scoreserver::Submitter flooder{"10.0.7", ""};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Send(flooder, kLong, kNow)) << i; // 144 s each
    EXPECT_FALSE(Send(flooder, kLong, kNow)) << "its fifth would be due after 720 s";
    EXPECT_EQ(storage->QueueLength(), 4);
    EXPECT_TRUE(Send({"10.0.8", ""}, kLong, kNow)) << "another submitter has room";
    // The one refused kept nothing: sent again once there is room (a run's time later), it is
    // queued.
    EXPECT_EQ(StoreRun("queue5", flooder.network, kLong, kNow + 144'000),
              scoreserver::UploadOutcome::Stored);
}

TEST_P(QueueTest, TheRoomIsMeasuredByThePaceOfTheLastMinute) {
    policy.mostWaitSeconds = 60;
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Send({"10.1." + std::to_string(i), ""}, kShort, kNow));
    const std::int64_t later = kNow + 70'000; // every run queued 70 s late
    auto queue = storage->OpenRunQueue();
    auto judge = [&](std::int64_t at) {
        auto job = queue->Take();
        ASSERT_TRUE(job);
        queue->Finish(*job, {scoreserver::CheckState::Verified, "fine", at});
    };
    judge(later / 1000 - 61); // before the last minute: no pace known
    EXPECT_FALSE(Send({"10.2.0", ""}, kShort, later)) << "the first run is 70 s late";
    for (int i = 0; i < 4; ++i) judge(later / 1000 - 5);
    EXPECT_TRUE(Send({"10.2.1", ""}, kShort, later)) << "4 late, 4 judged a minute: 60 s";
    EXPECT_FALSE(Send({"10.2.2", ""}, kShort, later + 360))
        << "5 late now (the one just taken in too): 75 s";
}

INSTANTIATE_TEST_SUITE_P(Backends, QueueTest,
                         testing::Values(scoretest::Backend::Sqlite, scoretest::Backend::Postgres),
                         scoretest::BackendName);

} // namespace
