/*
 * Holds the open connections in a vector under one mutex. Add and Remove bracket an entry's life;
 * in between, Sweep may mark it with a reason and shut its socket down, but leaves it in the
 * vector. closing_ counts the marked entries still there, so size minus closing_ is the number
 * that count as open.
 */
#include "connection_table.h"

#include <sys/socket.h>

#include <algorithm>

namespace scoreserver {

ConnectionTable::~ConnectionTable() {
    for (ConnectionEntry* entry : entries_) delete entry;
}

ConnectionEntry* ConnectionTable::Add(int fd, std::string addressKey, bool trusted,
                                      Clock::time_point now) {
    auto* entry = new ConnectionEntry(fd, std::move(addressKey), trusted, now);
    std::lock_guard lock(mutex_);
    entry->slot = entries_.size();
    entries_.push_back(entry);
    return entry;
}

void ConnectionTable::Remove(ConnectionEntry* entry) {
    {
        std::lock_guard lock(mutex_);
        // The last entry fills the hole, so removal takes constant time but does not keep the
        // order. When entry is itself the last, only pop_back has an effect.
        ConnectionEntry* last = entries_.back();
        entries_[entry->slot] = last;
        last->slot = entry->slot;
        entries_.pop_back();
        if (entry->ClosedFor() != CloseReason::None) --closing_;
    }
    delete entry;
}

bool ConnectionTable::Crowded() const {
    std::lock_guard lock(mutex_);
    return entries_.size() - closing_ > highWater_;
}

void ConnectionTable::Close(ConnectionEntry& entry, CloseReason reason) {
    // Stored before the shutdown, so that a thread woken by the end of the stream already finds
    // the reason.
    entry.closedFor.store(reason, std::memory_order_release);
    // The descriptor stays open (the event loop owns it): reading it now gives the end of
    // the stream, and the loop closes the connection as if the client had left.
    ::shutdown(entry.fd, SHUT_RDWR);
}

SweepCounts ConnectionTable::Sweep(Clock::time_point now) {
    SweepCounts counts;
    const Clock::rep deadline = (now - std::chrono::duration_cast<Clock::duration>(headerDeadline_))
                                    .time_since_epoch()
                                    .count();
    // Read once: the event threads may move an entry on while it is sorted.
    std::vector<std::pair<Clock::rep, ConnectionEntry*>> waiting;
    std::lock_guard lock(mutex_);
    for (ConnectionEntry* entry : entries_) {
        if (entry->ClosedFor() != CloseReason::None || entry->busy.load(std::memory_order_acquire))
            continue;
        Clock::rep since = entry->since.load(std::memory_order_relaxed);
        // Trusted connections are held to this deadline too; they are spared only below.
        if (since < deadline) {
            Close(*entry, CloseReason::HeaderDeadline);
            ++closing_;
            ++counts.pastDeadline;
        } else if (!entry->trusted) {
            waiting.emplace_back(since, entry);
        }
    }
    std::size_t open = entries_.size() - closing_;
    if (open > highWater_) {
        // With marks at 3840 and 3584, 3900 open connections call for 316 closings, or fewer if
        // fewer wait. The subtraction cannot wrap, as open is above the higher mark.
        std::size_t closing = std::min(open - lowWater_, waiting.size());
        std::nth_element(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(closing),
                         waiting.end());
        for (std::size_t i = 0; i < closing; ++i) Close(*waiting[i].second, CloseReason::MakeRoom);
        closing_ += closing;
        counts.madeRoom = closing;
    }
    counts.open = entries_.size() - closing_;
    return counts;
}

} // namespace scoreserver
