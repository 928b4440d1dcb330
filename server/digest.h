// Bytes as lower-case hexadecimal digits, and SHA-256 of them so written (OpenSSL's
// libcrypto).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

std::string Hex(std::string_view bytes);
// The bytes of exactly `bytes` bytes' worth of lower-case hexadecimal digits; nullopt for
// anything else.
std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes);
std::string Sha256Hex(std::string_view bytes);

} // namespace scoreserver
