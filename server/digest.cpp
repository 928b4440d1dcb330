/*
 * Converts between raw bytes and lower-case hexadecimal, two digits a byte with the high half
 * first; Sha256Hex hashes and passes the raw digest through Hex.
 */
#include "digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace scoreserver {

std::string Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, so that a byte from 128 up does not give a negative index: 0xAF gives "af".
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes) {
    // This also refuses an odd number of digits, so hex[i + 1] below stays in range.
    if (hex.size() != bytes * 2) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    out.reserve(bytes);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "1f" gives 1 * 16 + 15 = 31.
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    return Hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

} // namespace scoreserver
