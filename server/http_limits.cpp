/*
 * Keeps a cpp-httplib server within bounds on threads, queued work, waiting time and request size.
 * ApplyLimits gives the server a factory for BoundedTaskQueue and a handler that asks
 * RefuseOverLimits before routing; BindWide opens the port. In the queue, the accepting thread
 * adds jobs and the workers take them under one mutex, with one condition for new work and another
 * for free room.
 */
#include "http_limits.h"

#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scoreserver {

namespace {

class BoundedTaskQueue final : public httplib::TaskQueue {
  public:
    BoundedTaskQueue(int workers, std::size_t capacity) : capacity_(capacity) {
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    }
    ~BoundedTaskQueue() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        std::unique_lock lock(mutex_);
        // Only waiting jobs count, not running ones: with 8 workers and a capacity of 64, 72
        // connections can be held before the next one blocks here.
        space_.wait(lock, [this] { return jobs_.size() < capacity_ || stopping_; });
        jobs_.push_back(std::move(job));
        ready_.notify_one();
    }

    // Runs what is already queued, then joins the workers.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        ready_.notify_all();
        space_.notify_all();
        for (auto& worker : workers_) worker.join();
    }

  private:
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
                // An empty queue past the wait means stopping_ is set; testing that flag instead
                // would drop the jobs still queued.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The slot is free as soon as the job is taken, and job() runs without the mutex, so a
            // long request does not keep other workers from the queue.
            space_.notify_one();
            job();
        }
    }

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_, space_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

int BindWide(httplib::Server& server, const std::string& host, int port) {
    constexpr int kBacklog = 512;
    // Shared because the server keeps the callback after this function returns.
    auto listening = std::make_shared<socket_t>(-1);
    // Setting a callback replaces the library's own, so its default options are applied by hand.
    server.set_socket_options([listening](socket_t socket) {
        httplib::default_socket_options(socket);
        *listening = socket;
    });
    int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket only changes its backlog.
    if (bound > 0 && ::listen(*listening, kBacklog) != 0) return -1;
    return bound;
}

void ApplyLimits(httplib::Server& server, const HttpLimits& limits) {
    server.new_task_queue = [limits] {
        return new BoundedTaskQueue(limits.workers, limits.waiting);
    };
    server.set_read_timeout(limits.timeoutSeconds, 0);
    server.set_write_timeout(limits.timeoutSeconds, 0);
    server.set_keep_alive_timeout(limits.timeoutSeconds);
    server.set_keep_alive_max_count(limits.keepAliveRequests);
    server.set_payload_max_length(limits.maxTarget);
    // Replies are small: without this, delayed acknowledgements stall keep-alive clients.
    server.set_tcp_nodelay(true);
    server.set_pre_routing_handler(
        [limits](const httplib::Request& request, httplib::Response& response) {
            return RefuseOverLimits(limits, request, response)
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
}

bool RefuseOverLimits(const HttpLimits& limits, const httplib::Request& request,
                      httplib::Response& response) {
    // Under the default limits a target of exactly 4096 bytes passes and one of 4097 gets 414.
    // Size is tested first, so a request over both limits also gets 414.
    if (request.target.size() > limits.maxTarget) {
        response.status = 414;
        response.set_content("ERR|request too long", "text/plain");
        return true;
    }
    if (request.headers.size() > limits.maxHeaders) {
        response.status = 431;
        response.set_content("ERR|too many headers", "text/plain");
        return true;
    }
    return false;
}

} // namespace scoreserver
