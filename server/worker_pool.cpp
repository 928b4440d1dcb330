/*
 * Runs posted jobs in order of arrival on a fixed set of threads. TryPost and Work share the queue
 * under one mutex, and Stop empties it before joining.
 */
#include "worker_pool.h"

namespace scoreserver {

WorkerPool::WorkerPool(int workers, std::size_t waiting) : capacity_(waiting) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Stop();
}

bool WorkerPool::TryPost(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= capacity_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void WorkerPool::Stop() {
    std::deque<Job> cancelled;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        cancelled.swap(jobs_);
    }
    ready_.notify_all();
    // Called outside the lock, so a cancel that posts again is turned down instead of deadlocking.
    for (auto& job : cancelled) job.cancel();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void WorkerPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            // Woken with nothing queued means the pool is stopping.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.run();
    }
}

} // namespace scoreserver
