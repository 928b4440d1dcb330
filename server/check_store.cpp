/*
 * Keeps issued values in three structures that must agree: values_ finds a value by its text,
 * networks_ orders each network's values by age, and bySize_ orders the networks by how many they
 * hold. Put and Erase are the only places that change them, and each updates all three. Issue
 * makes room and then calls Put; Spend and Forget take values out through Erase. There is no lock
 * here, so calls from several threads need one outside.
 */
#include "check_store.h"

namespace scoreserver {

bool CheckStore::Issue(const CheckIssue& issue) {
    // Expired values are swept on the 1st, 65th, 129th call and so on, and whenever the store is
    // full, so that they neither count against a quota for long nor push out live ones.
    if (++issued_ % 64 == 1 || values_.size() >= capacity_) Forget(issue.forgetBefore);
    if (NetworkSize(issue.network) >= static_cast<std::size_t>(issue.networkQuota)) return false;
    while (values_.size() >= capacity_ && !bySize_.empty()) {
        const auto& biggest = networks_.at(bySize_.rbegin()->second);
        Erase(biggest.begin()->second);
    }
    Put({issue.p, issue.network, issue.now});
    return true;
}

std::optional<CheckStore::Open> CheckStore::Spend(const std::string& p, std::int64_t issuedSince) {
    auto found = values_.find(p);
    // A value that is too old stays in place; Forget removes it later.
    if (found == values_.end() || found->second.issued < issuedSince) return std::nullopt;
    Open open{p, found->second.network, found->second.issued};
    Erase(p);
    return open;
}

// Checks neither quota nor capacity; Issue does that before calling. A value already held keeps
// its first network and time.
void CheckStore::Put(const Open& open) {
    if (values_.contains(open.p)) return;
    values_.emplace(open.p, Value{open.network, open.issued});
    auto& network = networks_[open.network];
    // The size is part of the key, so the old entry has to go before the set grows: {2, n} is
    // removed, then {3, n} added.
    if (!network.empty()) bySize_.erase({network.size(), open.network});
    network.emplace(open.issued, open.p);
    bySize_.emplace(network.size(), open.network);
}

std::vector<CheckStore::Open> CheckStore::All() const {
    std::vector<Open> all;
    all.reserve(values_.size());
    for (const auto& [p, value] : values_) all.push_back({p, value.network, value.issued});
    return all;
}

std::size_t CheckStore::NetworkSize(const std::string& network) const {
    auto found = networks_.find(network);
    return found == networks_.end() ? 0 : found->second.size();
}

// `p` may refer to the very string inside the network's set, as it does when Issue evicts. It must
// not be read after that set's erase, which is why values_ is erased through the iterator found at
// the start.
void CheckStore::Erase(const std::string& p) {
    auto found = values_.find(p);
    if (found == values_.end()) return;
    auto entry = networks_.find(found->second.network);
    bySize_.erase({entry->second.size(), entry->first});
    entry->second.erase({found->second.issued, p});
    if (entry->second.empty())
        networks_.erase(entry);
    else
        bySize_.emplace(entry->second.size(), entry->first);
    values_.erase(found);
}

void CheckStore::Forget(std::int64_t before) {
    // The values are copied out first because Erase changes the maps being walked. Each set is
    // ordered by time, so the first value that is recent enough ends its network's scan.
    std::vector<std::string> expired;
    for (const auto& [network, values] : networks_)
        for (const auto& [issued, p] : values) {
            if (issued >= before) break;
            expired.push_back(p);
        }
    for (const auto& p : expired) Erase(p);
}

} // namespace scoreserver
