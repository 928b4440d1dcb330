/*
 * Packs a score submission into text and reads it back. SubmissionText joins the fields as
 * key=value parts, and EncodeText turns text into bits and each five bits into one character of
 * ScoreAlphabet. DecodeText and ParseSubmissionText reverse the two steps and accept only the form
 * the encoder produces, returning nothing for the rest. CheckFieldText is separate: neither
 * building nor parsing calls it, so callers apply it themselves.
 */
#include "scores/codec.h"

#include <algorithm>

namespace scores {

namespace {

int AlphabetIndex(char c) {
    auto at = ScoreAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

// Highest bit first: 'A' (0x41) gives 01000001.
std::string BitTableEntry(unsigned char b) {
    std::string bits(8, '0');
    for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) bits[i] = '1';
    return bits;
}

std::string EncodeBits(std::string_view text) {
    std::string bits;
    bits.reserve(text.size() * 8);
    for (char c : text) bits += BitTableEntry(static_cast<unsigned char>(c));
    return bits;
}

std::string EncodeGroups(std::string_view bits) {
    // Zeros go in front to fill whole groups of five; the outer % 5 makes it none when the length
    // already fits. The 8 bits of 'A' get 2 zeros, 00010 00001, and so become the alphabet's
    // characters at 2 and 1.
    std::string padded((5 - bits.size() % 5) % 5, '0');
    padded += bits;
    std::string out;
    out.reserve(padded.size() / 5);
    for (size_t at = 0; at < padded.size(); at += 5) {
        int v = 0;
        for (size_t i = 0; i < 5; ++i) v = v * 2 + (padded[at + i] != '0' ? 1 : 0);
        out += ScoreAlphabet[v];
    }
    return out;
}

std::string EncodeText(std::string_view text) {
    return EncodeGroups(EncodeBits(text));
}

std::optional<std::string> DecodeText(std::string_view encoded) {
    size_t bitCount = encoded.size() * 5;
    size_t bytes = bitCount / 8;
    // The encoder pads fewer than five zeros in front; anything else is not its output.
    size_t pad = bitCount - bytes * 8;
    // Two characters are 10 bits, one byte and 2 of padding. Three are 15 bits, which would leave
    // 7, so no text encodes to that length.
    if (pad >= 5) return std::nullopt;
    std::string bits;
    bits.reserve(bitCount);
    for (char c : encoded) {
        int v = AlphabetIndex(c);
        if (v < 0) return std::nullopt;
        for (int i = 4; i >= 0; --i) bits += (v >> i) & 1 ? '1' : '0';
    }
    // The padding must be all zeros, or several encodings would decode to the same text. When
    // there is no '1' at all, find returns npos and the check passes.
    if (bits.find('1') < pad) return std::nullopt;
    std::string text;
    text.reserve(bytes);
    for (size_t at = pad; at < bits.size(); at += 8) {
        int b = 0;
        for (size_t i = 0; i < 8; ++i) b = b * 2 + (bits[at + i] == '1' ? 1 : 0);
        text += static_cast<char>(b);
    }
    return text;
}

FieldFault CheckFieldText(std::string_view text) {
    // What the characters are first: a doubled space makes a text long as well.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            // The end test comes before text[i + 1], which keeps that read inside the text. An
            // empty text skips the loop and has no fault.
            if (i == 0 || i + 1 == text.size() || text[i + 1] == ' ') return FieldFault::Spaces;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return FieldFault::NotLetters;
        }
    }
    return text.size() > FieldMostChars ? FieldFault::TooLong : FieldFault::None;
}

std::string FieldFaultText(std::string_view field, FieldFault fault) {
    std::string text(field);
    switch (fault) {
    case FieldFault::None:
        return text + " is fine";
    case FieldFault::TooLong:
        return text + " must be at most " + std::to_string(FieldMostChars) +
               " characters, spaces included";
    case FieldFault::NotLetters:
        return text + " may hold only letters and spaces";
    case FieldFault::Spaces:
        return text + " may have one space between two words, and none before or after them";
    }
    return text;
}

std::string SubmissionText(std::string_view name, long long score, std::string_view p,
                           std::string_view country) {
    // Values go in unescaped, so none may hold a '|': the parser ends a value there and expects
    // the next key.
    std::string text = "type=0|name=";
    text += name;
    text += "|score=" + std::to_string(score) + "|key=" + ScoreKeyChar + "|p=";
    text += p;
    text += "|add=";
    text += country;
    text += "|z=";
    // Fills the text to a multiple of five characters: 58 get 2 zeros. Five characters are 40
    // bits, exactly 8 groups, so EncodeGroups then has nothing to pad.
    text.append((5 - text.size() % 5) % 5, '0');
    return text;
}

std::optional<SubmissionFields> ParseSubmissionText(std::string_view text) {
    // Taken now because the loop eats the text from the front, and the padding check needs the
    // full length.
    size_t length = text.size();
    static constexpr std::string_view kKeys[] = {"type", "name", "score", "key", "p", "add", "z"};
    std::vector<std::string_view> values;
    for (std::string_view key : kKeys) {
        if (values.size() > 0) {
            if (text.empty() || text.front() != '|') return std::nullopt;
            text.remove_prefix(1);
        }
        // The key is compared first: a text shorter than the key fails there, before the second
        // substr could throw for a start past the end.
        if (text.substr(0, key.size()) != key || text.substr(key.size(), 1) != "=")
            return std::nullopt;
        text.remove_prefix(key.size() + 1);
        // The last value has no '|' after it; min turns npos into the end of the text.
        size_t end = std::min(text.find('|'), text.size());
        values.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (!text.empty() || values[0] != "0") return std::nullopt;
    // At most four zeros that end the text on a multiple of five: exactly the padding needed.
    std::string_view zeros = values[6];
    if (zeros.size() > 4 || zeros.find_first_not_of('0') != std::string_view::npos ||
        length % 5 != 0)
        return std::nullopt;
    // The values are views into the caller's text, so they are copied out. The score stays text,
    // and whether it is a number is not checked here.
    return SubmissionFields{std::string(values[1]), std::string(values[2]), std::string(values[3]),
                            std::string(values[4]), std::string(values[5])};
}

} // namespace scores
