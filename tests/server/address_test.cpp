// Client addresses: the proxy rule, the keys limits count under, and address parsing.
#include "address.h"

#include <gtest/gtest.h>

namespace {

using scoreserver::Cidr;
using scoreserver::ClientAddress;
using scoreserver::FormatIp;
using scoreserver::ParseCidr;
using scoreserver::ParseIp;

std::vector<Cidr> Trusted(std::initializer_list<const char*> cidrs) {
    std::vector<Cidr> out;
    // The parse result is dereferenced unchecked, so each text passed in must be a valid network.
    for (const char* text : cidrs) out.push_back(*ParseCidr(text));
    return out;
}

// The walk starts at the peer and goes leftwards through the hops for as long as the address it
// stands on is trusted. The first untrusted one is the client.
TEST(ProxyRule, TheRightMostUntrustedHopIsTheClient) {
    const auto trusted = Trusted({"127.0.0.1/32", "10.0.0.0/8", "::1/128"});
    struct Case {
        const char* peer;
        std::vector<std::string> forwardedFor, forwarded;
        const char* client;
    } cases[] = {
        {"127.0.0.1", {"203.0.113.5"}, {}, "203.0.113.5"},
        // A client's own header is to the left of what the proxy appended.
        {"127.0.0.1", {"198.51.100.1, 203.0.113.5"}, {}, "203.0.113.5"},
        {"127.0.0.1", {"198.51.100.1", "203.0.113.5, 10.1.2.3"}, {}, "203.0.113.5"},
        // Not from a trusted proxy: the header counts for nothing.
        {"192.0.2.9", {"203.0.113.5"}, {}, "192.0.2.9"},
        // Every hop trusted: the farthest one.
        {"127.0.0.1", {"10.0.0.7"}, {}, "10.0.0.7"},
        // An unreadable hop ends the walk at the last good one.
        {"127.0.0.1", {"203.0.113.5, junk"}, {}, "127.0.0.1"},
        {"127.0.0.1", {"junk, 203.0.113.5"}, {}, "203.0.113.5"},
        {"127.0.0.1",
         {},
         {"for=192.0.2.60;proto=https, for=\"[2001:db8::17]:4711\""},
         "2001:db8::17"},
        {"127.0.0.1", {}, {"for=192.0.2.60:8080"}, "192.0.2.60"},
        {"127.0.0.1", {}, {"for=unknown"}, "127.0.0.1"},
        {"::1", {"2001:db8::1"}, {}, "2001:db8::1"},
        {"::ffff:127.0.0.1", {"203.0.113.5"}, {}, "203.0.113.5"},
    };
    // The message guards against an empty forwardedFor, as the rows that use only the other header
    // have none.
    for (const auto& c : cases)
        EXPECT_EQ(FormatIp(ClientAddress(*ParseIp(c.peer), c.forwardedFor, c.forwarded, trusted)),
                  c.client)
            << c.peer << " " << (c.forwardedFor.empty() ? "" : c.forwardedFor[0]);
}

TEST(ClientKeys, IPv6CountsBySlash64AndNetworksBySlash24AndSlash48) {
    auto key = [](const char* text) { return scoreserver::ClientKey(*ParseIp(text)); };
    auto network = [](const char* text) { return scoreserver::NetworkKey(*ParseIp(text)); };
    EXPECT_EQ(key("203.0.113.5"), "203.0.113.5");
    // The two differ only after the fourth group, in the lower 64 bits, so they count as one
    // client.
    EXPECT_EQ(key("2001:db8:1:2:aaaa::1"), key("2001:db8:1:2:bbbb::2"));
    EXPECT_NE(key("2001:db8:1:2::1"), key("2001:db8:1:3::1"));
    EXPECT_EQ(key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(network("203.0.113.5"), "203.0.113.0/24");
    EXPECT_EQ(network("2001:db8:1:2::1"), "2001:db8:1::/48");
    // An IPv4-mapped address must count as its IPv4 address: cut to 64 bits, all mapped addresses
    // would share the one key ::/64.
    EXPECT_EQ(key("::ffff:192.0.2.1"), "192.0.2.1");
}

TEST(Cidrs, ParseAndContain) {
    EXPECT_TRUE(ParseCidr("203.0.113.0/24")->Contains(*ParseIp("203.0.113.200")));
    EXPECT_FALSE(ParseCidr("203.0.113.0/24")->Contains(*ParseIp("203.0.114.1")));
    EXPECT_TRUE(ParseCidr("0.0.0.0/0")->Contains(*ParseIp("198.51.100.1")));
    // A prefix of zero bits matches every address of its own family, but none of the other.
    EXPECT_FALSE(ParseCidr("0.0.0.0/0")->Contains(*ParseIp("2001:db8::1")));
    EXPECT_TRUE(ParseCidr("2001:db8::/32")->Contains(*ParseIp("2001:db8:ffff::1")));
    // The host bits are cleared: 77 lies in the last 8 bits and becomes 0.
    EXPECT_EQ(scoreserver::FormatCidr(*ParseCidr("203.0.113.77/24")), "203.0.113.0/24");
    EXPECT_EQ(scoreserver::FormatCidr(*ParseCidr("192.0.2.1")), "192.0.2.1/32");
    // A prefix may not exceed its family's width, 32 or 128 bits, nor be left empty after the
    // slash.
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4/33", "1.2.3.4/", "::/129", "1.2.3.4/x", "host.example", "1.2.3.4 "})
        EXPECT_FALSE(ParseCidr(bad)) << bad;
}

} // namespace
