/*
 * Turns address text into one 16-byte form, writes it back, matches it against CIDR ranges and
 * works out which client a proxied request came from. IPv4 is held in its IPv6-mapped form, so one
 * masking routine serves both families, with IPv4 prefix lengths shifted by 96. ClientAddress
 * splits the forwarding headers, parses each hop and walks them through IsTrusted, while ClientKey
 * and NetworkKey reduce an address to a string at two widths. Text that cannot be read comes back
 * as nullopt.
 */
#include "address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace scoreserver {

namespace {

// Ten zero bytes and two 0xff; the four IPv4 bytes follow at offset 12.
constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The first `bits` bits of the address, the rest cleared.
IpAddress Masked(IpAddress address, int bits) {
    for (int i = 0; i < 16; ++i) {
        // How many leading bits of byte i survive: with bits = 20, bytes 0 and 1 keep 8, byte 2
        // keeps 4 and the rest keep 0.
        int keep = std::clamp(bits - i * 8, 0, 8);
        // The shift brings ones down into the low byte, which the cast keeps: keep = 4 gives
        // 0xff0, so the mask is 0xf0; keep = 0 gives 0x00.
        address.bytes[i] &= static_cast<std::uint8_t>(0xff00 >> keep);
    }
    return address;
}

std::string PrefixKey(const IpAddress& address, int v4Bits, int v6Bits) {
    return address.IsV4() ? FormatCidr({Masked(address, 96 + v4Bits), v4Bits})
                          : FormatCidr({Masked(address, v6Bits), v6Bits});
}

// One element of a list header: addresses split by commas, each trimmed.
std::vector<std::string_view> Split(std::string_view text) {
    // The parts are views into the header, which must outlive them. Empty text or a trailing comma
    // still yields an empty part, and that later parses as an unreadable hop.
    std::vector<std::string_view> parts;
    while (true) {
        auto comma = text.find(',');
        parts.push_back(Trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parts;
}

// The node of a Forwarded element's for= parameter: quotes, brackets and a port dropped.
std::optional<IpAddress> ForwardedNode(std::string_view element) {
    while (!element.empty()) {
        auto semicolon = element.find(';');
        std::string_view pair = Trim(element.substr(0, semicolon));
        element = semicolon == std::string_view::npos ? "" : element.substr(semicolon + 1);
        if (pair.size() < 4 || !std::equal(pair.begin(), pair.begin() + 4, "for=",
                                           [](char a, char b) { return std::tolower(a) == b; }))
            continue;
        std::string_view node = pair.substr(4);
        if (node.size() >= 2 && node.front() == '"' && node.back() == '"')
            node = node.substr(1, node.size() - 2);
        if (!node.empty() && node.front() == '[') {
            auto close = node.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            return ParseIp(node.substr(1, close - 1));
        }
        // Exactly one colon means a port follows; a bare IPv6 address has at least two and is left
        // whole.
        if (auto colon = node.find(':');
            colon != std::string_view::npos && node.find(':', colon + 1) == std::string_view::npos)
            node = node.substr(0, colon); // IPv4 with a port
        return ParseIp(node);
    }
    return std::nullopt;
}

} // namespace

bool IpAddress::IsV4() const {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin());
}

std::optional<IpAddress> ParseIp(std::string_view text) {
    // 45 characters is the longest textual IPv6 address, and the limit keeps the copy and its
    // terminator inside the buffer.
    if (text.empty() || text.size() > 45) return std::nullopt;
    char buffer[64];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    IpAddress address;
    in_addr v4{};
    if (inet_pton(AF_INET, buffer, &v4) == 1) {
        std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin());
        std::memcpy(address.bytes.data() + 12, &v4, 4);
        return address;
    }
    // An IPv4-mapped address written as IPv6 lands on the same bytes as its dotted form, so IsV4
    // holds for it too.
    if (inet_pton(AF_INET6, buffer, address.bytes.data()) == 1) return address;
    return std::nullopt;
}

std::string FormatIp(const IpAddress& address) {
    char text[INET6_ADDRSTRLEN];
    if (address.IsV4())
        inet_ntop(AF_INET, address.bytes.data() + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
    return text;
}

bool Cidr::Contains(const IpAddress& address) const {
    // Without this an IPv6 range of length 0 would also match every IPv4 address.
    if (network.IsV4() != address.IsV4()) return false;
    int total = network.IsV4() ? 96 + bits : bits;
    return Masked(address, total).bytes == Masked(network, total).bytes;
}

std::optional<Cidr> ParseCidr(std::string_view text) {
    auto slash = text.find('/');
    auto address = ParseIp(text.substr(0, slash));
    if (!address) return std::nullopt;
    // A mapped address counts as IPv4 here, so a length above 32 is refused for it.
    int most = address->IsV4() ? 32 : 128;
    // Text without a slash keeps the full length and so names a single address.
    int bits = most;
    if (slash != std::string_view::npos) {
        std::string_view length = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), bits);
        if (length.empty() || ec != std::errc() || end != length.data() + length.size() ||
            bits < 0 || bits > most)
            return std::nullopt;
    }
    return Cidr{Masked(*address, address->IsV4() ? 96 + bits : bits), bits};
}

std::string FormatCidr(const Cidr& cidr) {
    return FormatIp(cidr.network) + "/" + std::to_string(cidr.bits);
}

std::string ClientKey(const IpAddress& address) {
    return address.IsV4() ? FormatIp(address) : PrefixKey(address, 32, 64);
}

std::string NetworkKey(const IpAddress& address) {
    return PrefixKey(address, 24, 48);
}

bool IsTrusted(const IpAddress& address, const std::vector<Cidr>& trustedProxies) {
    return std::any_of(trustedProxies.begin(), trustedProxies.end(),
                       [&](const Cidr& cidr) { return cidr.Contains(address); });
}

IpAddress ClientAddress(const IpAddress& peer, const std::vector<std::string>& forwardedFor,
                        const std::vector<std::string>& forwarded,
                        const std::vector<Cidr>& trustedProxies) {
    // The headers count only when the direct peer is a listed proxy; otherwise a client could
    // choose its own address. An empty list therefore always gives the peer.
    if (!IsTrusted(peer, trustedProxies)) return peer;
    // Hops from the nearest (right-most) to the farthest; an unreadable hop ends the walk.
    std::vector<std::optional<IpAddress>> hops;
    if (!forwardedFor.empty()) {
        for (const auto& header : forwardedFor)
            for (auto part : Split(header)) hops.push_back(ParseIp(part));
    } else {
        for (const auto& header : forwarded)
            for (auto part : Split(header)) hops.push_back(ForwardedNode(part));
    }
    // Each hop was reported by the one to its right, so the walk goes on only while that one is
    // listed. With hops A, B, C and only the peer and C listed, the result is B and A is ignored.
    // If every hop is listed, the farthest is returned.
    IpAddress client = peer;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (!*hop) break;
        client = **hop;
        if (!IsTrusted(client, trustedProxies)) break;
    }
    return client;
}

} // namespace scoreserver
