// The group commit on its own: writes in line share a batch, no more batches are written at
// once than there are writers, the next batch is written while one settles, each write is
// done only once its batch is settled, and a failure fails the writes it reached.
#include "group_commit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using scoreserver::GroupCommit;
using namespace std::chrono_literals;

struct Write {
    int id = 0;
    bool written = false;
    bool settled = false;
    std::exception_ptr error;
};

using Batch = std::vector<Write*>;

// A moment the stages of a test wait for, within a few seconds (never forever).
class Moment {
  public:
    void Arrive() {
        {
            std::lock_guard lock(mutex_);
            arrived_ = true;
        }
        wake_.notify_all();
    }
    bool Await() {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, 5s, [&] { return arrived_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool arrived_ = false;
};

// `count` writes, each from a thread of its own.
std::vector<Write> RunWrites(GroupCommit<Write>& commits, int count,
                             const std::function<void(Write&)>& after = {}) {
    std::vector<Write> writes(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            writes[i].id = i;
            commits.Run(writes[i]);
            if (after) after(writes[i]);
        });
    for (auto& thread : threads) thread.join();
    return writes;
}

TEST(GroupCommit, WritesInLineShareABatchAndEachIsDoneOnceItsBatchIsSettled) {
    constexpr int kWrites = 24;
    std::mutex mutex;
    std::vector<std::size_t> sizes;
    std::atomic<int> waiting{0};
    Moment allInLine;
    GroupCommit<Write> commits(
        1, 100,
        [&](const Batch& batch) {
            bool first = false;
            {
                std::lock_guard lock(mutex);
                sizes.push_back(batch.size());
                first = sizes.size() == 1;
            }
            // The first batch waits until every other write is in line behind it.
            if (first) {
                EXPECT_TRUE(allInLine.Await());
            }
            for (Write* write : batch) write->written = true;
        },
        [&](const Batch& batch) {
            for (Write* write : batch) {
                EXPECT_TRUE(write->written);
                write->settled = true;
            }
        });
    std::thread watcher([&] {
        // The writes that did not lead the first batch wait in line for the second.
        while (waiting.load() < kWrites) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        allInLine.Arrive();
    });
    std::vector<Write> writes(kWrites);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWrites; ++i)
        threads.emplace_back([&, i] {
            ++waiting;
            commits.Run(writes[i]);
            EXPECT_TRUE(writes[i].settled) << "done before its batch was settled";
        });
    for (auto& thread : threads) thread.join();
    watcher.join();
    std::size_t total = 0, largest = 0;
    for (std::size_t size : sizes) {
        total += size;
        largest = std::max(largest, size);
    }
    EXPECT_EQ(total, std::size_t{kWrites}) << "every write in exactly one batch";
    EXPECT_GE(largest, std::size_t{kWrites / 2}) << "the writes in line went in one batch";
}

TEST(GroupCommit, NoMoreBatchesAreWrittenAtOnceThanThereAreWritersAndEachHoldsAtMostTheMost) {
    std::atomic<int> writing{0}, most{0};
    std::atomic<std::size_t> largest{0};
    Moment secondWriter;
    GroupCommit<Write> commits(2, 3, [&](const Batch& batch) {
        int now = ++writing;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        if (now == 2) secondWriter.Arrive();
        // The first batches wait for a second writer, so that two are written at once.
        if (most.load() < 2) {
            EXPECT_TRUE(secondWriter.Await());
        }
        std::this_thread::sleep_for(2ms);
        std::size_t size = batch.size(), big = largest.load();
        while (size > big && !largest.compare_exchange_weak(big, size)) {
        }
        --writing;
    });
    RunWrites(commits, 40);
    EXPECT_EQ(most.load(), 2);
    EXPECT_LE(largest.load(), 3u);
}

TEST(GroupCommit, TheNextBatchIsWrittenWhileTheLastOneSettles) {
    Moment nextWritten;
    std::atomic<int> batches{0};
    GroupCommit<Write> commits(
        1, 100,
        [&](const Batch&) {
            if (++batches == 2) nextWritten.Arrive();
        },
        [&](const Batch&) {
            // The first batch settles only once a second has been written: with the one
            // writer held while settling, it never would.
            if (batches.load() == 1) {
                EXPECT_TRUE(nextWritten.Await());
            }
        });
    std::thread first([&] {
        Write write;
        commits.Run(write);
    });
    while (batches.load() == 0) std::this_thread::sleep_for(1ms);
    Write second;
    commits.Run(second);
    first.join();
    EXPECT_EQ(batches.load(), 2);
}

TEST(GroupCommit, WhatAWriteAsksToDoWhileItsBatchSettlesRunsOnceWrittenAndBeforeItIsDone) {
    constexpr int kWrites = 8;
    std::atomic<int> batches{0}, inLine{0}, ran{0}, ranWhileSettling{0};
    Moment allInLine, oneRan;
    GroupCommit<Write> commits(
        1, 100,
        [&](const Batch& batch) {
            // The first batch waits until every other write is in line behind it.
            if (++batches == 1) {
                EXPECT_TRUE(allInLine.Await());
            }
            for (Write* write : batch) write->written = true;
        },
        [&](const Batch& batch) {
            // A batch of several settles once one of them has done its work meanwhile.
            if (batch.size() > 1) {
                EXPECT_TRUE(oneRan.Await());
            }
            for (Write* write : batch) write->settled = true;
        });
    std::vector<Write> writes(kWrites);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWrites; ++i)
        threads.emplace_back([&, i] {
            ++inLine;
            commits.Run(writes[i], [&, i] {
                EXPECT_TRUE(writes[i].written);
                ++ran;
                if (!writes[i].settled) {
                    ++ranWhileSettling;
                    oneRan.Arrive();
                }
            });
            EXPECT_TRUE(writes[i].settled);
        });
    while (inLine.load() < kWrites) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    allInLine.Arrive();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ran.load(), kWrites) << "once each";
    EXPECT_GE(ranWhileSettling.load(), 1);
}

TEST(GroupCommit, AStageThatThrowsFailsTheWritesOfItsBatchThatHadNoFailureOfTheirOwn) {
    GroupCommit<Write> commits(1, 100, [&](const Batch& batch) {
        for (Write* write : batch)
            if (write->id % 2 == 0)
                write->error = std::make_exception_ptr(std::invalid_argument("its own"));
        throw std::runtime_error("the batch's");
    });
    for (const Write& write : RunWrites(commits, 8)) {
        ASSERT_TRUE(write.error);
        try {
            std::rethrow_exception(write.error);
        } catch (const std::invalid_argument&) {
            EXPECT_EQ(write.id % 2, 0);
        } catch (const std::runtime_error&) {
            EXPECT_EQ(write.id % 2, 1);
        }
    }
}

} // namespace
