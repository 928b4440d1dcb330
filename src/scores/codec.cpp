#include "scores/codec.h"

namespace scores {

namespace {

int AlphabetIndex(char c) {
    auto at = ScoreAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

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
    if (pad >= 5) return std::nullopt;
    std::string bits;
    bits.reserve(bitCount);
    for (char c : encoded) {
        int v = AlphabetIndex(c);
        if (v < 0) return std::nullopt;
        for (int i = 4; i >= 0; --i) bits += (v >> i) & 1 ? '1' : '0';
    }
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

} // namespace scores
