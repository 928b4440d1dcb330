// Client addresses: parsing, the networks they belong to, and which address a request is
// counted under when it came through a proxy we trust.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

// An IPv4 address is kept as an IPv4-mapped IPv6 address, so one type serves both.
struct IpAddress {
    std::array<std::uint8_t, 16> bytes{};
    bool IsV4() const;
};

// "192.0.2.7", "2001:db8::1", "::ffff:192.0.2.7" (taken as IPv4); nullopt otherwise.
std::optional<IpAddress> ParseIp(std::string_view text);
std::string FormatIp(const IpAddress& address);

// An address and a prefix length counted on its own family (IPv4: 0..32, IPv6: 0..128).
struct Cidr {
    IpAddress network;
    int bits = 0;
    bool Contains(const IpAddress& address) const;
};
// "203.0.113.0/24", "2001:db8::/32", or a single address (all of its bits).
std::optional<Cidr> ParseCidr(std::string_view text);
std::string FormatCidr(const Cidr& cidr);

// What limits count under: an IPv4 address, or the /64 of an IPv6 address (one household
// or server gets a whole /64).
std::string ClientKey(const IpAddress& address);
// The network quotas count under: an IPv4 /24, an IPv6 /48.
std::string NetworkKey(const IpAddress& address);

// The client of a request that came in from `peer` with these X-Forwarded-For (or, without
// any, Forwarded) header values in the order received: the right-most address that is not a
// trusted proxy, taken only while the hops to its right are all trusted.
IpAddress ClientAddress(const IpAddress& peer, const std::vector<std::string>& forwardedFor,
                        const std::vector<std::string>& forwarded,
                        const std::vector<Cidr>& trustedProxies);

bool IsTrusted(const IpAddress& address, const std::vector<Cidr>& trustedProxies);

} // namespace scoreserver
