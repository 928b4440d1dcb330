// The threads that wait on the database so the HTTP event loop never does. The line of
// waiting jobs is bounded: when it is full the caller answers "busy" at once instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scoreserver {

class WorkerPool {
  public:
    struct Job {
        std::function<void()> run;
        std::function<void()> cancel; // called instead of run when the pool stops first
    };

    WorkerPool(int workers, std::size_t waiting);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False (the job not taken) when the line is full or the pool stopping.
    bool TryPost(Job job);
    // Cancels the jobs still waiting, lets the running ones finish, joins the threads.
    void Stop();

  private:
    void Work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace scoreserver
