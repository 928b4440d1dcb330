// Bytes as lower-case hexadecimal digits, and SHA-256 of them so written (OpenSSL's
// libcrypto).
#pragma once

#include <string>
#include <string_view>

namespace scoreserver {

std::string Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

} // namespace scoreserver
