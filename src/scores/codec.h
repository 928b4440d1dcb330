// The score service's wire encoding, shared by the game's client and the korvanta-scores
// server so the two can never disagree: each byte becomes eight binary digits, the digits
// are read five at a time, and each 5-bit value is written as one ScoreAlphabet character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A player's name or country, as the files and the wire hold it: at most ten characters,
// letters in words with one space between two words (none before, after or doubled).
inline constexpr size_t FieldMostChars = 10;
enum class FieldFault : uint8_t { None, TooLong, NotLetters, Spaces };
FieldFault CheckFieldText(std::string_view text);
// What is wrong, after the field's name: "country must be at most 10 characters".
std::string FieldFaultText(std::string_view field, FieldFault fault);

// The fields of a submission as the service reads them back, values exactly as sent.
struct SubmissionFields {
    std::string name;
    std::string score;
    std::string key;
    std::string p;
    std::string country;
};

// "type=0|name=N|score=S|key=K|p=P|add=C|z=" followed by the zeros (0 to 4) that make the
// whole text's length a multiple of five; nothing is escaped.
std::string SubmissionText(std::string_view name, long long score, std::string_view p,
                           std::string_view country);

// The fields of a text SubmissionText made: exactly these keys in this order, type 0, and
// the padding that brings the length to a multiple of five; nullopt for anything else.
std::optional<SubmissionFields> ParseSubmissionText(std::string_view text);

} // namespace scores
