// The score service's wire encoding, shared by the game's client and the korvanta-scores
// server so the two can never disagree: each byte becomes eight binary digits, the digits
// are read five at a time, and each 5-bit value is written as one ScoreAlphabet character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scores {

// 32 distinct characters indexed by a 5-bit value; safe in a URL query as they stand.
inline constexpr std::string_view ScoreAlphabet = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua";
// The fixed character every submission carries in its key field.
inline constexpr char ScoreKeyChar = 'K';

// Entry b of the bit table: b in base 2 as exactly eight '0'/'1' characters.
std::string BitTableEntry(unsigned char b);
// Every character of text replaced by its bit-table entry.
std::string EncodeBits(std::string_view text);
// Zero-padded in front to a multiple of five, then one alphabet character per group.
std::string EncodeGroups(std::string_view bits);
// EncodeGroups(EncodeBits(text)).
std::string EncodeText(std::string_view text);

// The inverse of EncodeText for a text the encoder made; nullopt for a character outside
// the alphabet or a length that no whole number of bytes encodes to.
std::optional<std::string> DecodeText(std::string_view encoded);

} // namespace scores
