// Every open connection of the HTTP server, what it waits for and since when. libmicrohttpd
// closes a connection only after a silence, so a client that trickles its header lines one at
// a time would hold its connection for ever; here one thread sweeps the table, closes each
// connection whose request line and headers are not in by their deadline, and, when
// connections run short, closes those that have waited longest for a whole request, so that
// a reserve is always free for new clients.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace scoreserver {

// Why the table closed a connection.
enum class CloseReason : int { None, HeaderDeadline, MakeRoom };

struct ConnectionEntry {
    using Clock = std::chrono::steady_clock;
    ConnectionEntry(int fd, std::string addressKey, bool trusted, Clock::time_point now)
        : fd(fd), addressKey(std::move(addressKey)), trusted(trusted),
          since(now.time_since_epoch().count()) {}

    // Waiting for a request's line and headers, since `now` (its opening, the last reply).
    void Waiting(Clock::time_point now) {
        since.store(now.time_since_epoch().count(), std::memory_order_relaxed);
        busy.store(false, std::memory_order_release);
    }
    // A whole request's line and headers are in: its body is read or it is being answered.
    void Busy() { busy.store(true, std::memory_order_release); }
    CloseReason ClosedFor() const { return closedFor.load(std::memory_order_acquire); }

    const int fd;
    const std::string addressKey; // "" for a trusted proxy
    const bool trusted;           // a proxy's connection is never closed to make room
    std::atomic<bool> busy{false};
    std::atomic<Clock::rep> since;
    std::atomic<CloseReason> closedFor{CloseReason::None};
    std::size_t slot = 0; // its place in the table
};

struct SweepCounts {
    std::size_t open = 0; // connections left open
    std::size_t pastDeadline = 0;
    std::size_t madeRoom = 0;
};

class ConnectionTable {
  public:
    using Clock = ConnectionEntry::Clock;
    // At most `limit` connections; above `limit - reserve` the ones waiting longest are
    // closed, down to `limit - 2 * reserve`. `headerDeadline`: how long a request's line and
    // headers may take.
    ConnectionTable(std::size_t limit, std::size_t reserve,
                    std::chrono::milliseconds headerDeadline)
        : highWater_(limit > reserve ? limit - reserve : 0),
          lowWater_(limit > 2 * reserve ? limit - 2 * reserve : 0),
          headerDeadline_(headerDeadline) {}
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // A connection opened: its entry, owned by the table until Remove.
    ConnectionEntry* Add(int fd, std::string addressKey, bool trusted, Clock::time_point now);
    // Before its descriptor is closed (so that a sweep never reaches a descriptor reused).
    void Remove(ConnectionEntry* entry);
    // Above the mark where connections start to be closed to make room.
    bool Crowded() const;
    // Shuts down (the event loop then closes them) the connections past their deadline and,
    // above the mark, the ones that waited longest for a whole request.
    SweepCounts Sweep(Clock::time_point now);

  private:
    static void Close(ConnectionEntry& entry, CloseReason reason);

    const std::size_t highWater_;
    const std::size_t lowWater_;
    const std::chrono::milliseconds headerDeadline_;
    mutable std::mutex mutex_;
    std::vector<ConnectionEntry*> entries_;
    std::size_t closing_ = 0; // shut down, not yet removed
};

} // namespace scoreserver
