// Bytes as lower-case hexadecimal digits and back: how keys, signatures and digests travel
// in the score service's requests and in the verifier's report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

std::string HexOf(std::span<const uint8_t> bytes);
// Fills `out` from exactly two digits (either case) per byte; false for anything else.
bool BytesOfHex(std::string_view hex, std::span<uint8_t> out);
