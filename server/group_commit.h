// Writes that wait at the same moment are committed together. A thread that brings a write
// either becomes the leader of a batch (a writer is free) or sleeps; a leader takes every
// write in line, at most `most`, and runs them in one transaction (`write`). Its writer is
// free again before the batch is settled (`settle`, e.g. the log synced), so the next batch
// is written meanwhile; only then is each write of the batch done and its thread woken.
// At most `writers` batches are written at once.
//
// Item: a write of the caller's, with `std::exception_ptr error` for what failed it; the
// stages fill in its outcome and never throw past a batch (what they throw fails each write
// of the batch that has no error of its own).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace scoreserver {

// Writes committed together at most: a batch holds its writer, and its rows' locks, until
// all of them are written.
inline constexpr std::size_t kMostInBatch = 256;

template <class Item> class GroupCommit {
  public:
    using Stage = std::function<void(const std::vector<Item*>&)>;

    GroupCommit(int writers, std::size_t most, Stage write, Stage settle = {})
        : writers_(writers < 1 ? 1 : writers), most_(most < 1 ? 1 : most), write_(std::move(write)),
          settle_(std::move(settle)) {}
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Returns once the batch that holds `item` is written and settled. `whileSettling`, when
    // given, runs on this thread once the batch is written, as it settles (after, on the
    // thread that settles it); what it throws is thrown here once the batch is settled.
    void Run(Item& item, const std::function<void()>& whileSettling = {}) {
        Waiting mine{&item, true, false, false, {}};
        bool ran = !whileSettling;
        std::exception_ptr failed;
        auto runIt = [&] {
            ran = true;
            try {
                whileSettling();
            } catch (...) {
                failed = std::current_exception();
            }
        };
        std::unique_lock lock(mutex_);
        line_.push_back(&mine);
        while (!mine.done) {
            if (mine.inLine && busy_ < writers_) {
                Lead(lock);
            } else if (mine.written && !ran) {
                lock.unlock();
                runIt();
                lock.lock();
            } else {
                mine.wake.wait(lock);
            }
        }
        lock.unlock();
        if (!ran) runIt();
        if (failed) std::rethrow_exception(failed);
    }

    int Writers() const { return writers_; }

  private:
    struct Waiting {
        Item* item;
        bool inLine = true;
        bool written = false;
        bool done = false;
        std::condition_variable wake;
    };

    // With the lock held; returns with it held.
    void Lead(std::unique_lock<std::mutex>& lock) {
        ++busy_;
        std::vector<Waiting*> batch;
        while (!line_.empty() && batch.size() < most_) {
            batch.push_back(line_.front());
            batch.back()->inLine = false;
            line_.pop_front();
        }
        // More than a batch in line, and a writer free: the next leads one too.
        if (!line_.empty() && busy_ < writers_) line_.front()->wake.notify_one();
        lock.unlock();
        std::vector<Item*> items;
        for (auto* waiting : batch) items.push_back(waiting->item);
        Guarded(write_, items);
        lock.lock();
        --busy_;
        for (auto* waiting : batch) {
            waiting->written = true;
            waiting->wake.notify_one();
        }
        // The writer is free: the first in line leads the next batch while this one settles.
        if (!line_.empty()) line_.front()->wake.notify_one();
        if (settle_) {
            lock.unlock();
            Guarded(settle_, items);
            lock.lock();
        }
        for (auto* waiting : batch) {
            waiting->done = true;
            waiting->wake.notify_one();
        }
    }

    static void Guarded(const Stage& stage, const std::vector<Item*>& items) {
        try {
            stage(items);
        } catch (...) {
            for (Item* item : items)
                if (!item->error) item->error = std::current_exception();
        }
    }

    const int writers_;
    const std::size_t most_;
    Stage write_, settle_;
    std::mutex mutex_;
    std::deque<Waiting*> line_;
    int busy_ = 0;
};

} // namespace scoreserver
