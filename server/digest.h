// SHA-256 of a string of bytes, as 64 lower-case hexadecimal digits (OpenSSL's libcrypto).
#pragma once

#include <string>
#include <string_view>

namespace scoreserver {

std::string Sha256Hex(std::string_view bytes);

} // namespace scoreserver
