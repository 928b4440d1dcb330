// Little-endian field writers and readers for the saved-game records, and the 10-byte
// x87 extended format the records keep their reals in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The 10 bytes of an 80-bit x87 extended real: the 64-bit significand (explicit integer
// bit), then 15 bits of biased exponent and the sign. Built from the value's parts, not
// from its memory, so it does not depend on how this compiler lays out long double.
std::array<uint8_t, 10> EncodeExtended(long double v);
long double DecodeExtended(std::span<const uint8_t, 10> b);

// Appends fields to a record; pads with zeros.
class RecordWriter {
  public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void I32(int32_t v);
    void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
    void F32(float v);
    void Ext(long double v);
    void Pad(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    // A string[10]: the length byte, then ten character bytes.
    void Short(uint8_t length, std::span<const char, 10> chars);

    // The reader has the same calls, so one list of fields serves both directions.
    void Field(uint8_t v) { U8(v); }
    void Field(int32_t v) { I32(v); }
    void Field(uint32_t v) { U32(v); }
    void Field(float v) { F32(v); }
    void Field(long double v) { Ext(v); }

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads fields of one record in order; reading past its end marks it failed and gives
// zeros.
class RecordReader {
  public:
    explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8();
    int32_t I32();
    uint32_t U32() { return static_cast<uint32_t>(I32()); }
    float F32();
    long double Ext();
    void Skip(size_t n);
    void Short(uint8_t& length, std::array<char, 10>& chars);

    // The writer's calls, reading into the field.
    void Field(uint8_t& v) { v = U8(); }
    void Field(int32_t& v) { v = I32(); }
    void Field(uint32_t& v) { v = U32(); }
    void Field(float& v) { v = F32(); }
    void Field(long double& v) { v = Ext(); }
    void Pad(size_t n) { Skip(n); }

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }

  private:
    std::span<const uint8_t> Take(size_t n);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};
