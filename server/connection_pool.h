// A fixed set of database connections shared by the worker threads: a worker borrows one
// for a single operation and waits while all are lent.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace scoreserver {

// Lends each connection to one borrower at a time and takes it back when the borrower's lease is
// destroyed. Borrow moves a connection out of the idle list into a Lease, whose destructor hands
// it to Return, which wakes one waiting borrower. A lease keeps a plain pointer to its pool, so
// the pool must outlive it.
template <class Connection> class ConnectionPool {
  public:
    explicit ConnectionPool(std::vector<std::unique_ptr<Connection>> connections)
        : idle_(std::move(connections)) {}

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        // Moving empties the source's connection_, so only the new lease gives the connection
        // back.
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (connection_) pool_->Return(std::move(connection_));
        }
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease Borrow() {
        std::unique_lock lock(mutex_);
        // A pool built with no connections would wait here for ever, as none could be returned.
        returned_.wait(lock, [this] { return !idle_.empty(); });
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }

  private:
    void Return(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        returned_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace scoreserver
