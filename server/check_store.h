// Open check values held in memory (the SQLite server's; PostgreSQL keeps them in a table),
// bounded in all and per network: one network holds at most its quota, and when the store
// is full the network holding most gives up its oldest value, so a flood from a few
// networks never keeps honest players from getting checks.
#pragma once

#include "storage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace scoreserver {

class CheckStore {
  public:
    explicit CheckStore(std::size_t capacity) : capacity_(capacity) {}

    struct Open {
        std::string p;
        std::string network;
        std::int64_t issued = 0;
    };

    // False when the value's network is at its quota.
    bool Issue(const CheckIssue& issue);
    // Takes p out if it was issued at or after `issuedSince`.
    std::optional<Open> Spend(const std::string& p, std::int64_t issuedSince);
    void Put(const Open& open);
    std::vector<Open> All() const;
    std::size_t Size() const { return values_.size(); }
    std::size_t NetworkSize(const std::string& network) const;

  private:
    void Erase(const std::string& p);
    void Forget(std::int64_t before);

    struct Value {
        std::string network;
        std::int64_t issued;
    };
    std::size_t capacity_;
    std::uint64_t issued_ = 0;
    std::unordered_map<std::string, Value> values_;
    // Per network its values, oldest first; and the networks by how many they hold.
    std::map<std::string, std::set<std::pair<std::int64_t, std::string>>> networks_;
    std::set<std::pair<std::size_t, std::string>> bySize_;
};

} // namespace scoreserver
